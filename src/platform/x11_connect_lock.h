// Opening connections to the X server one at a time in this process. Connecting reads the X
// authority file through libXau, whose XauFileName keeps the file's path in one static buffer:
// two connections opened at the same moment (two pop-up dismissal threads, say) would write it
// together. Every connection the process opens, through XCB, Xlib or GDK, is opened under the
// one lock here; once open, connections are used side by side without it.
#pragma once

#include <xcb/xcb.h>

#include <mutex>

namespace kps::platform {

// Held while a library opens a connection of its own (GDK its display).
[[nodiscard]] std::unique_lock<std::mutex> lock_x_connecting();

// xcb_connect to the server named by DISPLAY, under that lock; `screen`, when given, receives
// the display's screen number. Never null: a failed connection reports it through
// xcb_connection_has_error and is still to be freed with xcb_disconnect.
xcb_connection_t* connect_xcb(int* screen);

}  // namespace kps::platform
