// Patient launches and warm-ups through the kiosk: launch_biometric_cmd and
// warmup_biometrics_cmd (run by kps-invoke, with the fingerprint application configured as the
// Windows stand-in, under real Wine in a prefix of the suite's own) start the real
// kps-biometric-driver, which logs the officer in and enters the card number into the
// stand-in's form, or leaves it minimised.
#include <gtest/gtest.h>
// After gtest: Xlib's None macro breaks gtest's headers.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config_folder.h"
#include "eventually.h"
#include "platform/process_table.h"
#include "run_process.h"
#include "running_process.h"
#include "wine_session_suite.h"

namespace kps::biometric_driver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> read_lines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One display and one Wine prefix for the suite: the prefix's Wine session (its desktop and
// clipboard process) lives on the display it was started on.
class KioskBiometricLaunchX11 : public tools::WineSessionSuite {
  protected:
    void SetUp() override {
        WineSessionSuite::SetUp();
        end_applications();
        config::AppConfig config;
        config.biometric = config::BiometricConfig{
            .url_aplikasi_fingerprint = fs::path(KPS_FAKE_BIOMETRIC_WIN_DIR) / "After.exe",
            .user_finger = "petugas",
            .password_finger = "rahasia-pw",
            .methods = config::BiometricMethods::Fingerprint,
        };
        folder_.store(config);
        log_ = folder_.path() / "fake.log";
    }
    void TearDown() override { end_applications(); }

    // The stand-in of an earlier test is ended before it could be found again.
    static void end_applications() {
        platform::kill_processes_named("after");
        EXPECT_TRUE(tools::eventually([] { return platform::processes_named("after").empty(); }));
    }

    tools::ProcessResult invoke(const std::string& command, const std::string& args,
                                std::map<std::string, std::string> extra = {}) {
        auto env = prefix_->env();
        env.merge(extra);
        env["APPDATA"] = folder_.path().string();
        env["KPS_FAKE_BIO_LOG"] = log_.string();
        return tools::run_process({KPS_INVOKE_PATH, command, args}, env);
    }

    // The launch returns once the driver runs; the driver goes on alone.
    bool card_arrives(const std::string& line) {
        return tools::eventually([&] { return std::ranges::count(read_lines(log_), line) > 0; },
                                 100ms);
    }

    std::string log_text() const {
        std::string text;
        for (const auto& line : read_lines(log_)) text += line + "\n";
        return text;
    }

    app::testing::ConfigFolder folder_;
    fs::path log_;
};

TEST_F(KioskBiometricLaunchX11, TheCardNumberArrivesInTheApplicationsForm) {
    const auto reply =
        invoke("launch_biometric_cmd", R"({"jenis":"fingerprint","noKartu":" 0009876543210 "})");
    EXPECT_EQ(reply.exit_code, 0) << reply.err;
    EXPECT_NE(reply.out.find(R"({"ok":null})"), std::string::npos) << reply.out << reply.err;
    EXPECT_TRUE(card_arrives("enter txtpsnoka 0009876543210"))
        << "the card number did not arrive:\n"
        << log_text();
    EXPECT_EQ(std::ranges::count(read_lines(log_), std::string("start env=none")), 1) << log_text();
    EXPECT_EQ(std::ranges::count(read_lines(log_),
                                 std::string("login user=petugas password=rahasia-pw ok")),
              1)
        << log_text();
}

// The start-up warm-up leaves the application minimised; a patient's launch afterwards must
// still bring it back and type the card number into it.
TEST_F(KioskBiometricLaunchX11, AfterTheWarmUpAPatientLaunchTypesTheCardNumber) {
    const auto warm_up = invoke("warmup_biometrics_cmd", "{}");
    EXPECT_NE(warm_up.out.find(R"({"ok":{"succeeded":["Sidik Jari"],"failed":[]}})"),
              std::string::npos)
        << warm_up.out << warm_up.err << log_text();
    const auto reply =
        invoke("launch_biometric_cmd", R"({"jenis":"fingerprint","noKartu":"0004444444444"})");
    EXPECT_NE(reply.out.find(R"({"ok":null})"), std::string::npos) << reply.out << reply.err;
    EXPECT_TRUE(card_arrives("enter txtpsnoka 0004444444444"))
        << "the card number did not arrive:\n"
        << log_text();
    EXPECT_EQ(std::ranges::count(read_lines(log_), std::string("start env=none")), 1) << log_text();
}

TEST_F(KioskBiometricLaunchX11, ARejectedLoginFailsTheWarmUp) {
    const auto reply = invoke("warmup_biometrics_cmd", "{}", {{"KPS_FAKE_BIO_REJECT", "1"}});
    const std::string failed =
        R"x({"ok":{"succeeded":[],"failed":["Sidik Jari: Otomasi sidik jari gagal (kode: 1)"]}})x";
    EXPECT_NE(reply.out.find(failed), std::string::npos) << reply.out << reply.err << log_text();
}

}  // namespace
}  // namespace kps::biometric_driver
