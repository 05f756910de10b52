// The warm-ups as the kiosk runs them: the background one started by the setup step and the
// officer's command through the dispatcher (kps-invoke), each ending with the focus restore.
#include <gtest/gtest.h>

#include <memory>

#include "app/biometric_warmup.h"
#include "app/setup_app.h"
#include "biometric_machine.h"
#include "common/detached.h"
#include "config_folder.h"
#include "eventually.h"
#include "focus_restore_ops.h"
#include "recording_window.h"
#include "run_process.h"

namespace kps::app {
namespace {

using biometric::testing::BiometricMachine;
using biometric::testing::Drive;
using biometric::testing::now_ns;
using config::BiometricMethods;
using namespace std::chrono_literals;
using Ops = std::vector<std::string>;

constexpr std::string_view kFrista = "C:\\frista\\frista.exe";

const Ops kKioskPlacement = {"set_fullscreen(true)", "set_decorations(false)"};
const Ops& kKioskRestore = testing::kKioskRestoreOps;

config::AppConfig stored_with(std::optional<config::BiometricConfig> biometric) {
    config::AppConfig config = config::default_app_config();
    config.hospital.location = "kps";
    config.biometric = std::move(biometric);
    return config;
}

TEST(StartupWarmup, RunsThreeSecondsAfterSetupLogsItsResultAndRestoresTheFocus) {
    testing::ConfigFolder folder;
    BiometricMachine machine;
    machine.install(kFrista);
    folder.store(stored_with(BiometricMachine::settings(BiometricMethods::Both)));
    auto window = std::make_shared<tools::RecordingWindow>();

    ::testing::internal::CaptureStdout();
    const std::int64_t began = now_ns();
    setup_app(platform::ShellHandles{.window = window, .events = nullptr});
    EXPECT_EQ(window->operations(), kKioskPlacement) << "setup waited for the warm-up";
    Ops expected = kKioskPlacement;
    expected.insert(expected.end(), kKioskRestore.begin(), kKioskRestore.end());
    EXPECT_TRUE(tools::eventually([&] { return window->operations().size() >= expected.size(); }))
        << "the warm-up never restored the kiosk window";
    const std::int64_t restored = now_ns();
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(window->operations(), expected);
    const std::vector<Drive> drives = machine.drives();
    ASSERT_EQ(drives.size(), 1u) << "only FRISTA is installed";
    EXPECT_EQ(drives[0].args, (Ops{"frista", "warm-up"}));
    EXPECT_GE(drives[0].start_ns - began, 3'000'000'000) << "the warm-up did not wait 3 s";
    ASSERT_TRUE(drives[0].end_ns);
    EXPECT_LT(*drives[0].end_ns, restored);
    const auto started =
        out.find("[VESTRA-BACKEND] 🌅 Background Startup: Memulai auto-warmup biometrik...\n");
    const auto result = out.find(
        "[VESTRA-BACKEND] Hasil warmup: berhasil=[\"FRISTA\"], gagal=[\"Sidik Jari: aplikasi "
        "tidak ditemukan\"]\n");
    EXPECT_NE(started, std::string::npos) << out;
    EXPECT_NE(result, std::string::npos) << out;
    EXPECT_LT(started, result) << out;
    // The focus restore goes on for a while after its last operation; the program must not
    // end under it.
    EXPECT_TRUE(common::wait_for_detached(tools::kReadyLimit));
}

TEST(StartupWarmup, StartsOnlyWhenAskedFor) {
    struct Case {
        const char* name;
        std::optional<config::BiometricConfig> biometric;
        bool wanted;
    };
    config::BiometricConfig off = BiometricMachine::settings(BiometricMethods::Both);
    off.auto_warmup = false;
    config::BiometricConfig none = BiometricMachine::settings(BiometricMethods::None);
    const Case cases[] = {
        {"no biometric section", std::nullopt, false},
        {"auto_warmup off", off, false},
        {"methods none", none, false},
        {"fingerprint", BiometricMachine::settings(BiometricMethods::Fingerprint), true},
        {"built-in settings", config::default_app_config().biometric, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wants_startup_warmup(stored_with(c.biometric)), c.wanted) << c.name;
    }
}

tools::ProcessResult invoke(const std::string& command, const std::string& args = "") {
    std::vector<std::string> argv = {KPS_INVOKE_PATH, command};
    if (!args.empty()) argv.push_back(args);
    return tools::run_process(argv);
}

TEST(WarmupCommand, ThroughTheDispatcherWarmsUpThenRestoresTheFocus) {
    testing::ConfigFolder folder;
    BiometricMachine machine;
    machine.install(kFrista);
    machine.set_env("FAKE_DRIVER_EXIT_fingerprint", "1");
    machine.install("C:\\Program Files (x86)\\Aplikasi Sidik Jari BPJS Kesehatan\\After.exe");
    config::BiometricConfig biometric = BiometricMachine::settings(BiometricMethods::Both);
    biometric.auto_warmup = false;  // a manual warm-up does not ask
    folder.store(stored_with(biometric));

    const auto r = invoke("warmup_biometrics_cmd");
    EXPECT_EQ(r.out,
              "{\"ok\":{\"succeeded\":[\"FRISTA\"],\"failed\":[\"Sidik Jari: Otomasi sidik jari "
              "gagal (kode: 1)\"]}}\n")
        << r.err;
    const auto logged =
        r.err.find("[VESTRA-BACKEND] ⚡ Memproses permintaan manual Auto-Warmup Biometrik...\n");
    const auto driven = r.err.find("Smart Biometric FRISTA BPJS (Pengenalan Wajah, sync: true)");
    const auto restored = r.err.find("window set_always_on_top(true)");
    EXPECT_NE(logged, std::string::npos) << r.err;
    EXPECT_LT(logged, driven) << r.err;
    EXPECT_LT(driven, restored) << r.err;
    EXPECT_EQ(machine.drives().size(), 2u);
}

TEST(WarmupCommand, WithoutBiometricSectionNothingIsWarmedUp) {
    testing::ConfigFolder folder;
    BiometricMachine machine;
    machine.install(kFrista);
    folder.store(stored_with(std::nullopt));
    const auto r = invoke("warmup_biometrics_cmd");
    EXPECT_EQ(r.out, "{\"ok\":{\"succeeded\":[],\"failed\":[]}}\n") << r.err;
    EXPECT_TRUE(machine.drives().empty());
}

TEST(LaunchCommands, ThroughTheDispatcher) {
    testing::ConfigFolder folder;
    BiometricMachine machine;
    machine.install(kFrista);
    folder.store(stored_with(BiometricMachine::settings(BiometricMethods::Both)));

    EXPECT_EQ(invoke("launch_frista_cmd", R"({"noKartu":"0001234567890"})").out, "{\"ok\":null}\n");
    EXPECT_EQ(
        invoke("launch_biometric_cmd", R"({"jenis":"fingerprint","noKartu":"0001234567890"})").out,
        "{\"error\":\"Aplikasi fingerprint tidak ditemukan di komputer ini.\"}\n");
    EXPECT_EQ(invoke("launch_frista_cmd", R"({"noKartu":"1"})").out,
              "{\"error\":\"Nomor kartu BPJS harus 13 digit angka.\"}\n");
    EXPECT_TRUE(invoke("launch_biometric_cmd", R"({"noKartu":"1"})")
                    .out.starts_with("{\"error\":\"invalid args `jenis` for command "
                                     "`launch_biometric_cmd`"));
    const std::vector<Drive> drives = machine.wait_for_ended(1);
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].args, Ops{"frista"});
    EXPECT_EQ(drives[0].input.at("card"), "0001234567890");
}

TEST(ReadinessCommand, ReadsTheSettingsUnderTestNotTheStoredOnes) {
    testing::ConfigFolder folder;
    BiometricMachine machine;
    folder.store(stored_with(std::nullopt));
    const auto ready = invoke(
        "check_biometric_readiness_cmd",
        R"({"config":{"url_aplikasi_frista":"","url_aplikasi_fingerprint":"","url_finger":"",)"
        R"("user_finger":"","password_finger":"","methods":"frista","auto_warmup":false}})");
    EXPECT_EQ(ready.out,
              "{\"ok\":[\"Aplikasi FRISTA tidak ditemukan.\",\"Kredensial biometrik belum "
              "lengkap.\"]}\n")
        << ready.err;
    const auto malformed =
        invoke("check_biometric_readiness_cmd", R"({"config":{"methods":"face"}})");
    EXPECT_TRUE(malformed.out.starts_with(
        "{\"error\":\"invalid args `config` for command `check_biometric_readiness_cmd`"))
        << malformed.out;
}

}  // namespace
}  // namespace kps::app
