#include "biometric/launch.h"

#include <memory>
#include <optional>

#include "biometric/app_paths.h"
#include "biometric/card_number.h"
#include "biometric/drive_turn.h"
#include "common/detached.h"
#include "common/log.h"
#include "common/unicode_trim.h"
#include "platform/process_group.h"

namespace kps::biometric {
namespace {

using common::trim_unicode;

void log_start(BiometricApp app, const DriveValues& values, bool wait) {
    if (app == BiometricApp::Frista) {
        common::log_out(
            "[VESTRA-BACKEND] 🚀 Menjalankan Smart Biometric FRISTA BPJS (Pengenalan Wajah, "
            "sync: {}) untuk No.Kartu: '{}'",
            wait, values.card_number);
    } else {
        common::log_out(
            "[VESTRA-BACKEND] 🚀 Menjalankan Smart Biometric Sidik Jari BPJS (After.exe: {}, "
            "sync: {}) untuk No.Kartu: {}",
            values.app_path.string(), wait, values.card_number);
    }
}

// Hands the started driver to a detached thread that waits for it, so the patient's page gets
// its answer at once while nothing is left unreaped.
std::expected<void, std::string> wait_detached(BiometricApp app, pid_t driver, DriveTurn turn,
                                               std::chrono::seconds bound) {
    auto held = std::make_shared<DriveTurn>(std::move(turn));
    auto started = common::try_start_detached([app, driver, held, bound] {
        auto finished = finish_drive(app, driver, bound);
        if (!finished) common::log_err("[VESTRA-BACKEND] ❌ {}", finished.error());
    });
    if (started) return {};
    // Nobody would wait for it: end it now rather than leave a drive nobody accounts for.
    platform::wait_or_end_group(driver, std::chrono::milliseconds(0));
    return std::unexpected(start_failure_text(app, "failed to spawn thread: " + started.error()));
}

std::expected<void, std::string> launch_app(BiometricApp app, std::string_view card_number,
                                            const config::BiometricConfig& biometric, bool wait,
                                            const DriveLimits& limits) {
    DriveValues values{
        .user = std::string(trim_unicode(biometric.user_finger)),
        .password = std::string(trim_unicode(biometric.password_finger)),
        .card_number = std::string(trim_unicode(card_number)),
        .app_path = resolve_app_path(app, configured_path(app, biometric)),
    };
    // Empty is the warm-up form; anything else must be a card number.
    if (!values.card_number.empty() && !is_card_number(values.card_number)) {
        return std::unexpected(std::string(kCardNumberRefusal));
    }
    std::optional<DriveTurn> turn = take_drive_turn(limits.turn_wait);
    if (!turn) return std::unexpected(std::string(kDriveBusyText));
    log_start(app, values, wait);
    auto driver = start_driver(app, values);
    if (!driver) return std::unexpected(driver.error());
    if (wait) return finish_drive(app, *driver, limits.run_bound);
    return wait_detached(app, *driver, std::move(*turn), limits.run_bound);
}

}  // namespace

std::string_view configured_path(BiometricApp app, const config::BiometricConfig& biometric) {
    return app == BiometricApp::Frista ? biometric.url_aplikasi_frista
                                       : biometric.url_aplikasi_fingerprint;
}

bool method_enabled(config::BiometricMethods methods, BiometricApp app) {
    switch (methods) {
        case config::BiometricMethods::Both:
            return true;
        case config::BiometricMethods::Frista:
            return app == BiometricApp::Frista;
        case config::BiometricMethods::Fingerprint:
            return app == BiometricApp::Fingerprint;
        case config::BiometricMethods::None:
            return false;
    }
    return false;
}

bool credentials_blank(const config::BiometricConfig& biometric) {
    return trim_unicode(biometric.user_finger).empty() ||
           trim_unicode(biometric.password_finger).empty();
}

std::expected<void, std::string> launch_fingerprint_app(std::string_view card_number,
                                                        const config::BiometricConfig& biometric,
                                                        bool wait, const DriveLimits& limits) {
    return launch_app(BiometricApp::Fingerprint, card_number, biometric, wait, limits);
}

std::expected<void, std::string> launch_frista_app(std::string_view card_number,
                                                   const config::BiometricConfig& biometric,
                                                   bool wait, const DriveLimits& limits) {
    return launch_app(BiometricApp::Frista, card_number, biometric, wait, limits);
}

std::expected<void, std::string> launch_biometric_method(std::string_view jenis,
                                                         std::string_view card_number,
                                                         const config::BiometricConfig& biometric,
                                                         const DriveLimits& limits) {
    std::optional<BiometricApp> app;
    for (BiometricApp candidate : {BiometricApp::Frista, BiometricApp::Fingerprint}) {
        if (jenis == app_word(candidate)) app = candidate;
    }
    if (!is_card_number(trim_unicode(card_number))) {
        return std::unexpected(std::string(kCardNumberRefusal));
    }
    if (!app || !method_enabled(biometric.methods, *app)) {
        return std::unexpected(
            fmt::format("Metode biometrik {} tidak diaktifkan pada pengaturan.", jenis));
    }
    if (credentials_blank(biometric)) {
        return std::unexpected(std::string("Kredensial aplikasi biometrik belum diisi."));
    }
    if (!app_present(*app, configured_path(*app, biometric))) {
        return std::unexpected(fmt::format("Aplikasi {} tidak ditemukan di komputer ini.", jenis));
    }
    return launch_app(*app, card_number, biometric, false, limits);
}

std::expected<void, std::string> launch_biometric_cmd(std::string_view jenis,
                                                      std::string_view no_kartu) {
    common::log_out("[VESTRA-BACKEND] Membuka Biometrik BPJS: {} untuk No. Kartu: {}", jenis,
                    no_kartu);
    const config::AppConfig config = config::load_app_config();
    if (!config.biometric) {
        return std::unexpected(std::string("Metode biometrik belum dikonfigurasi."));
    }
    return launch_biometric_method(jenis, no_kartu, *config.biometric);
}

}  // namespace kps::biometric
