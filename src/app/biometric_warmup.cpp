#include "app/biometric_warmup.h"

#include <exception>
#include <thread>

#include "app/kiosk_focus.h"
#include "common/log.h"

namespace kps::app {
namespace {

using namespace std::chrono_literals;

// Lets the page load and settle before the applications are raised over it.
constexpr auto kStartupDelay = 3s;

}  // namespace

biometric::WarmupResult warmup_blocking_task(const config::BiometricConfig& biometric,
                                             platform::KioskWindow& window) {
    biometric::WarmupResult result = biometric::warmup_biometrics(biometric);
    restore_kiosk_focus(window);
    return result;
}

std::expected<biometric::WarmupResult, std::string> warmup_biometrics_cmd(
    const std::shared_ptr<platform::KioskWindow>& window) {
    common::log_out("[VESTRA-BACKEND] ⚡ Memproses permintaan manual Auto-Warmup Biometrik...");
    const config::AppConfig config = config::load_app_config();
    const config::BiometricConfig biometric = config.biometric.value_or(config::BiometricConfig{
        .url_aplikasi_frista = {},
        .url_aplikasi_fingerprint = {},
        .url_finger = {},
        .user_finger = {},
        .password_finger = {},
        .methods = config::BiometricMethods::None,
        .auto_warmup = false,
    });
    try {
        return warmup_blocking_task(biometric, *window);
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

void run_startup_warmup_thread(std::shared_ptr<platform::KioskWindow> window,
                               config::BiometricConfig biometric) {
    std::this_thread::sleep_for(kStartupDelay);
    common::log_out("[VESTRA-BACKEND] 🌅 Background Startup: Memulai auto-warmup biometrik...");
    const biometric::WarmupResult result = biometric::warmup_biometrics(biometric);
    common::log_out("[VESTRA-BACKEND] Hasil warmup: berhasil={}, gagal={}",
                    biometric::quoted_list(result.succeeded),
                    biometric::quoted_list(result.failed));
    restore_kiosk_focus(*window);
}

bool wants_startup_warmup(const config::AppConfig& config) {
    return config.biometric && config.biometric->auto_warmup &&
           config.biometric->methods != config::BiometricMethods::None;
}

}  // namespace kps::app
