// The window and input steps both drives share, over the platform's X11 layer: finding a
// window by its title, waiting until the window manager shows a window as asked, relative
// clicks, and key presses that reach the application's own window or nothing at all.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/x11_clipboard.h"
#include "platform/x11_desktop.h"

namespace kps::biometric_driver {

struct DriverDesktop {
    platform::X11Desktop windows;
    std::unique_ptr<platform::ClipboardOffer> clipboard;
};

// The application window a drive types into, and the application's process.
struct AppWindow {
    platform::XWindowId id = 0;
    pid_t pid = 0;
};

// None when DISPLAY names no reachable X server.
std::optional<DriverDesktop> open_desktop();

std::string lower_ascii(std::string_view text);

// The window, when it is still managed and shown or minimised.
std::optional<platform::DesktopWindow> shown_window(DriverDesktop& desktop,
                                                    platform::XWindowId window);

// What a window is asked to become: always on the screen (mapped, neither minimised nor
// hidden); at an outer position and size when given; the active window when asked.
struct ShownAs {
    std::optional<platform::WindowRect> place;  // a width or height of 0 is not checked
    bool active = false;
};

// Waits until the window manager shows `window` as asked, at most 2 s: it de-iconifies,
// moves and activates windows in its own time (an animated de-iconify takes a while), and
// input sent before then lands elsewhere. False when it has not by then.
bool wait_shown(DriverDesktop& desktop, platform::XWindowId window, const ShownAs& as = {});

// Activates the first window whose title equals `title` or begins with it (letter case
// aside), the way the desktop's activation by title picks one, and waits for it; false when
// none has it.
bool activate_by_title(DriverDesktop& desktop, std::string_view title);

// True when the application's window is the active one; when it is not, it is shown and
// activated again and given the window manager's time, once.
bool ensure_active(DriverDesktop& desktop, const AppWindow& app);

// A left click at Left + width × x, Top + height × y of the window's outer rectangle, with
// the pauses around the button press; nothing (and true) when the rectangle is not larger
// than `min_width` by `min_height`. The window must be what shows at that point: when another
// window is above it there, it is activated and raised and given the window manager's time;
// false, with no click, when it is still covered then or has gone.
bool click_relative(DriverDesktop& desktop, platform::XWindowId window, double x, double y,
                    int min_width = 0, int min_height = 0);

// Presses the key in the application's window; false, without pressing it, when that is not
// the active window (ensure_active).
bool press_key(DriverDesktop& desktop, const AppWindow& app, std::uint32_t keysym);

}  // namespace kps::biometric_driver
