// The window and input steps both drives share, over the platform's X11 layer: finding a
// window by its title, telling whether a window is still shown, relative clicks and exact-text
// pastes through the clipboard.
#pragma once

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

// None when DISPLAY names no reachable X server.
std::optional<DriverDesktop> open_desktop();

std::string lower_ascii(std::string_view text);

// The window, when it is still managed and shown or minimised.
std::optional<platform::DesktopWindow> shown_window(DriverDesktop& desktop,
                                                    platform::XWindowId window);

// Activates the first window whose title equals `title` or begins with it (letter case
// aside), the way the desktop's activation by title picks one; false when none has it.
bool activate_by_title(DriverDesktop& desktop, std::string_view title);

// A left click at Left + width × x, Top + height × y of the window's inside, with the pauses
// around the button press; nothing when the window's size cannot be read or is not larger
// than `min_width` by `min_height`.
void click_relative(DriverDesktop& desktop, platform::XWindowId window, double x, double y,
                    int min_width = 0, int min_height = 0);

// Clears the focused box (Control+A, BackSpace) and pastes `value` into it through the
// clipboard, so that no typed key carries the value and every character arrives unchanged;
// the clipboard has no owner afterwards. Nothing for an empty value. `secret` marks the value
// for clipboard managers and keeps it from them.
void paste_exact_text(DriverDesktop& desktop, const std::string& value, bool secret = false);

void press_key(DriverDesktop& desktop, std::uint32_t keysym);

}  // namespace kps::biometric_driver
