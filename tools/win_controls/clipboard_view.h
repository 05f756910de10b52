// What the Wine session's clipboard shows to a Windows program, read without opening it: Wine's
// clipboard process cannot take up a new X clipboard owner while another window holds the
// clipboard open, so looking must never hold it. No text is taken from it either: a text offered
// through delayed rendering is not asked for on this helper's account.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace kps::win_controls {

struct ClipboardView {
    bool held = false;       // a window has it open (a program copying or pasting, or Wine
                             // taking up what the X clipboard offers)
    int formats = 0;         // how many formats it offers
    bool text = false;       // whether text is among them
    std::uint32_t sequence;  // counts its changes
};

// One consistent reading: taken again while the clipboard changes under it.
ClipboardView view_clipboard();

// Which program holds the clipboard open, told against the application's process. A paste holds
// it while its text is fetched, so this names the program a text is fetched for. `none` when it
// is not open or was opened without a window (OpenClipboard(NULL)), which names no program.
struct ClipboardOpener {
    enum class Kind { none, app, other };
    Kind kind = Kind::none;
    std::string program;  // for `other`: its program name
};
ClipboardOpener clipboard_opener(DWORD app_process);

}  // namespace kps::win_controls
