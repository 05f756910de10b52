// Reading X11 window properties in tests: what the window manager and the program say about
// a window (its state atoms, frame extents, process id).
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace kps::tools {

// The format-32 items of a property (empty when absent or of another type).
std::vector<unsigned long> property_longs(Display* display, Window window, const char* name,
                                          Atom type);

// The names of the atoms held by an ATOM-list property such as _NET_WM_STATE.
std::vector<std::string> property_atom_names(Display* display, Window window, const char* name);

// Asks the window manager to add the named atoms (one or two) to the window's _NET_WM_STATE,
// as a pager does; the window manager applies it in its own time.
void add_wm_state(Display* display, Window window, const char* state,
                  const char* second_state = nullptr);

// The managed top-level window whose _NET_WM_PID is `pid`, or None.
Window client_window_of(Display* display, long pid);

}  // namespace kps::tools
