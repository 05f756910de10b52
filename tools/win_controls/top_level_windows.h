// A program's top-level windows as Windows sees them, whether or not Wine shows them as X
// windows: Wine's X11 driver does not map a window that lies wholly off the X screen, so the
// window manager never learns of it. Also the window that keeps another disabled (a modal
// window of the same application over it).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace kps::win_controls {

struct TopLevelWindow {
    HWND handle = nullptr;
    bool iconic = false;
    bool on_screen = false;  // its rectangle meets the virtual screen
    RECT rect{};             // screen coordinates
    std::wstring title;
};

// The shown or minimised top-level windows of every process whose program name is `program`
// (program_name_of), in Windows' window order.
std::vector<TopLevelWindow> windows_of_program(std::string_view program);

// The shown, enabled top-level window of the same process that keeps the disabled `window`
// disabled: one owned by it (directly or through its owners) when there is one, else any other
// of that process; nullptr when none.
HWND window_over(HWND window);

// The window's title, read without sending it a message (a hung application cannot hold the
// caller).
std::wstring title_of(HWND window);

}  // namespace kps::win_controls
