// The kiosk's window icon: a person at a self-service terminal on a rounded yellow tile,
// drawn at 32 x 32 when the window is created (no image file to ship or decode).
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace kps::platform {

// A new 32 x 32 RGBA image; the caller owns the reference.
GdkPixbuf* draw_kiosk_icon();

}  // namespace kps::platform
