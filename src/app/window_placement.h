// The two placements of the kiosk window: the lobby kiosk (borderless, full screen) and the
// ordinary maximised window with its frame. Window operations that the shell rejects are
// ignored: they are not logged and do not stop the following ones.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/kiosk_window.h"

namespace kps::app {

// The start-up placement for the stored `location`, with its log line.
void apply_startup_placement(platform::KioskWindow& window, std::string_view location);

// The page's switch between the placements (at start, after saving the settings, on F11).
// Always succeeds.
std::expected<void, std::string> set_kiosk_mode_cmd(platform::KioskWindow& window, bool enable);

}  // namespace kps::app
