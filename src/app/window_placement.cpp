#include "app/window_placement.h"

#include "app/unicode_text.h"
#include "common/log.h"

namespace kps::app {

void apply_startup_placement(platform::KioskWindow& window, std::string_view location) {
    if (is_kiosk_location(location)) {
        common::log_out(
            "[VESTRA-BACKEND] 🖥️ Lokasi KPS terdeteksi: Mengaktifkan Kiosk Mode "
            "(Fullscreen)...");
        window.set_fullscreen(true);
        window.set_decorations(false);
    } else {
        common::log_out(
            "[VESTRA-BACKEND] 🖥️ Lokasi Admisi terdeteksi: Mengaktifkan Windowed Mode...");
        window.set_fullscreen(false);
        window.set_decorations(true);
        window.maximize();
    }
}

std::expected<void, std::string> set_kiosk_mode_cmd(platform::KioskWindow& window, bool enable) {
    common::log_out(
        "[VESTRA-BACKEND] 🖥️ Menyesuaikan mode tampilan jendela (Kiosk Fullscreen: {})...",
        enable);
    if (enable) {
        window.set_fullscreen(true);
        window.set_decorations(false);
    } else {
        // Unlike the start-up placement, the switch clears keep-above first.
        window.set_always_on_top(false);
        window.set_fullscreen(false);
        window.set_decorations(true);
        window.maximize();
    }
    return {};
}

}  // namespace kps::app
