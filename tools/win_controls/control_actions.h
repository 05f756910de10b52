// What the helper does to a control of another program, by window message only: no key or
// pointer goes through the desktop, and a minimised or covered window takes them as well.
#pragma once

#include <windows.h>

#include <expected>
#include <string>

namespace kps::win_controls {

// WM_SETTEXT with `text`; Wine copies the text into the control's process.
std::expected<void, std::string> set_text(HWND control, const wchar_t* text);

// BM_CLICK: the button presses itself and tells its window, as a click would.
std::expected<void, std::string> click(HWND button);

// Enter as the keyboard gives it: WM_KEYDOWN and WM_KEYUP of VK_RETURN posted to the control;
// the control's own message loop makes the character.
std::expected<void, std::string> press_enter(HWND control);

// Moves the top-level window to x,y of the screen, keeping its size, its place in the window
// order and the active window. The move is posted to the window's thread: a hung application
// cannot hold the helper.
std::expected<void, std::string> move_window(HWND window, int x, int y);

// Empties the Wine session's clipboard, so nothing that was copied or pasted is left in it.
std::expected<void, std::string> clear_clipboard();

}  // namespace kps::win_controls
