// Which other programs' windows a dismissal pass closes, minimises or leaves alone: the
// pop-ups of the insurer's biometric applications (FRISTA and the fingerprint application),
// their main windows, and result or BPJS pop-ups of any program.
#pragma once

#include <string>

namespace kps::app {

// What a pass knows of one top-level window of another process.
struct PopupWindowFacts {
    std::string title;         // as read, not yet lower-cased
    std::string window_class;  // WM_CLASS instance and class, as read, not lower-cased
    // A standard dialog: the window type _NET_WM_WINDOW_TYPE_DIALOG, X11's nearest form of
    // the desktop's stock dialog class.
    bool standard_dialog = false;
    // Transient for another window (WM_TRANSIENT_FOR): the window has an owner.
    bool has_owner = false;
    std::string process_name;  // file name of the owning executable, empty when unknown
};

enum class PopupAction {
    Keep,
    CloseFrista,          // a FRISTA pop-up
    MinimizeFrista,       // another FRISTA window
    MinimizeFingerprint,  // any window of the fingerprint application
    CloseOther,           // a result or BPJS pop-up of another program
};

PopupAction classify_popup(const PopupWindowFacts& window);

}  // namespace kps::app
