// Clearing the biometric applications' pop-ups off the desktop after they have been driven:
// one pass closes their result and confirmation pop-ups (and other programs' result and BPJS
// pop-ups), minimises their main windows to the bottom, then brings the kiosk to the front.
#pragma once

#include <optional>

#include "platform/x11_desktop.h"

namespace kps::app {

// One pass on the calling thread. Without `kiosk`, the first visible window of this process
// is taken as the kiosk window; with none, nothing is brought to the front. Nothing fails: a
// window that has gone or a refused request is skipped.
void dismiss_popup_dialogs(platform::X11Desktop& desktop, std::optional<platform::XWindowId> kiosk);

// The dismissal thread's body: 13 passes, 250 ms apart, each with the same kiosk window. Does
// nothing when there is no X display to work on.
void run_popup_dismiss_thread(std::optional<platform::XWindowId> kiosk);

}  // namespace kps::app
