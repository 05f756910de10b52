#include "biometric/driver.h"

#include <fmt/format.h>

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/process_group.h"
#include "platform/program_run.h"

extern char** environ;

namespace kps::biometric {
namespace {

constexpr std::string_view kDriverName = "kps-biometric-driver";
constexpr std::string_view kValuePrefix = "BIOMETRIC_";

// "Otomasi sidik jari" / "Otomasi login FRISTA": how the outcome texts name a drive.
std::string_view run_name(BiometricApp app) {
    return app == BiometricApp::Frista ? "Otomasi login FRISTA" : "Otomasi sidik jari";
}

}  // namespace

std::filesystem::path driver_program() {
    if (const char* path = std::getenv("KPS_BIOMETRIC_DRIVER"); path && *path) return path;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return self.parent_path() / kDriverName;
}

std::vector<std::string> driver_environment() {
    std::vector<std::string> env;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        if (!text.starts_with(kValuePrefix)) env.emplace_back(text);
    }
    return env;
}

std::string driver_input(const DriveValues& values) {
    std::string input;
    const auto add = [&](std::string_view name, std::string_view value) {
        input += fmt::format("{} {}\n", name, value.size());
        input += value;
        input += '\n';
    };
    add("user", values.user);
    add("password", values.password);
    add("card", values.card_number);
    add("app", values.app_path.string());
    return input;
}

std::string start_failure_text(BiometricApp app, std::string_view reason) {
    return fmt::format("Gagal menjalankan otomasi {}: {}",
                       app == BiometricApp::Frista ? "FRISTA" : "sidik jari", reason);
}

std::expected<pid_t, std::string> start_driver(BiometricApp app, const DriveValues& values) {
    // Its own process group, so that ending it at the bound ends whatever it started there;
    // the kiosk's standard streams, so that its reason for a failure is seen.
    std::vector<std::string> argv = {driver_program().string(), std::string(app_word(app))};
    if (values.card_number.empty()) argv.emplace_back("warm-up");
    auto started = platform::start_program(argv, {.environment = driver_environment(),
                                                  .own_group = true,
                                                  .keep_output = true,
                                                  .input = driver_input(values)});
    if (!started) return std::unexpected(start_failure_text(app, started.error()));
    return *started;
}

std::expected<void, std::string> finish_drive(BiometricApp app, pid_t driver,
                                              std::chrono::seconds bound) {
    const auto ended = platform::wait_or_end_group(driver, bound);
    if (!ended) {
        return std::unexpected(fmt::format("{} dihentikan: tidak selesai dalam {} detik",
                                           run_name(app), bound.count()));
    }
    if (ended->success()) return {};
    const int code = ended->signal != 0 ? -ended->signal : ended->code;
    return std::unexpected(fmt::format("{} gagal (kode: {})", run_name(app), code));
}

}  // namespace kps::biometric
