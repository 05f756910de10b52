// Small X11 top-level windows for tests, described the way desktop programs describe theirs:
// title, WM_CLASS, owning process, window type, owner.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace kps::tools {

struct FakeWindowSpec {
    std::string title;
    std::string instance = "fake";
    std::string window_class = "Fake";
    bool dialog = false;    // _NET_WM_WINDOW_TYPE_DIALOG
    bool owned = false;     // transient for an unmapped owner window
    bool names_pid = true;  // sets _NET_WM_PID
};

// Creates and maps the window; it accepts WM_DELETE_WINDOW.
Window create_fake_window(Display* display, const FakeWindowSpec& spec);

// The WM_STATE of a window: 1 normal, 3 iconic, 0 withdrawn or unknown.
long wm_state(Display* display, Window window);

// Whether the window is listed in the window manager's _NET_CLIENT_LIST.
bool is_managed(Display* display, Window window);

// Whether the window manager has taken the window on: shown (WM_STATE normal) and listed in
// _NET_CLIENT_LIST. openbox sets the state before it updates the list, so a program that reads
// the list as soon as it sees the state alone can miss the window.
bool is_shown_and_listed(Display* display, Window window);

}  // namespace kps::tools
