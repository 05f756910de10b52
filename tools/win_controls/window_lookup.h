// Finding the Windows side of an X window: Wine's X11 driver keeps, as a property of every
// top-level window it shows, the X window that shows it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace kps::win_controls {

// The top-level window that Wine shows as X window `x_window`; nullptr when there is none.
HWND window_of_x_window(std::uint64_t x_window);

// The rectangle of all the screens together, in screen coordinates.
RECT virtual_screen();

// The window's process id (Windows' own, not the Linux one).
DWORD process_of(HWND window);

// The program name of a process: its image's file name lower-cased, ".exe" dropped ("After.exe"
// and "after" are both "after"); empty when it cannot be read.
std::string program_name_of(DWORD process_id);

}  // namespace kps::win_controls
