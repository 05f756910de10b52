// Bringing the kiosk window back in front after the biometric applications have been driven
// or a ticket shown: the window is shown, restored and placed again for the stored `location`
// and focused, while a detached thread clears the applications' pop-ups for about 3 s.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "platform/kiosk_window.h"
#include "platform/x11_desktop.h"

namespace kps::app {

// The body of the dismissal thread; given the kiosk's native window when the shell had it.
using PopupDismissal = std::function<void(std::optional<platform::XWindowId>)>;

// Callable on any thread; returns once every window operation has been handed to the shell
// (from another thread they are queued to the main loop). Rejected operations are skipped.
void restore_kiosk_focus(platform::KioskWindow& window);
void restore_kiosk_focus(platform::KioskWindow& window, const PopupDismissal& dismissal);

// The page's request for the same on its own window. Never fails.
std::expected<void, std::string> focus_kiosk_window_cmd(platform::KioskWindow& window);

}  // namespace kps::app
