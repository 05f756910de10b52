#include "app/kiosk_focus.h"

#include "app/popup_dismissal.h"
#include "app/unicode_text.h"
#include "common/detached.h"
#include "common/log.h"
#include "config/app_config.h"

namespace kps::app {

void restore_kiosk_focus(platform::KioskWindow& window) {
    restore_kiosk_focus(window, run_popup_dismiss_thread);
}

void restore_kiosk_focus(platform::KioskWindow& window, const PopupDismissal& dismissal) {
    const std::optional<platform::XWindowId> native = window.native_handle();
    if (!common::start_detached([dismissal, native] { dismissal(native); })) return;

    window.show();
    window.unminimize();
    const config::AppConfig config = config::load_app_config();
    if (is_kiosk_location(config.hospital.location)) {
        // Keep-above only around the first focus, so the kiosk wins over the biometric apps
        // without staying above everything.
        window.set_fullscreen(true);
        window.set_decorations(false);
        window.set_always_on_top(true);
        window.set_focus();
        window.set_always_on_top(false);
        window.set_focus();
    } else {
        window.maximize();
        window.set_focus();
    }
}

std::expected<void, std::string> focus_kiosk_window_cmd(platform::KioskWindow& window) {
    common::log_out(
        "[VESTRA-BACKEND] 🎯 Mengangkat kembali jendela KPS ke layar utama & Dismiss Biometrik "
        "(Restore Foreground Focus)...");
    restore_kiosk_focus(window);
    return {};
}

}  // namespace kps::app
