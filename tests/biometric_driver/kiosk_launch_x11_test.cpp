// One patient launch through the kiosk: launch_biometric_cmd (run by kps-invoke, with the
// fingerprint application configured as the fake) starts the real kps-biometric-driver, which
// logs the officer in and types the card number into the fake's form.
#include <gtest/gtest.h>
// After gtest: Xlib's None macro breaks gtest's headers.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "config_folder.h"
#include "platform/process_table.h"
#include "run_process.h"
#include "x_session.h"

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

TEST(KioskBiometricLaunchX11, TheCardNumberArrivesInTheApplicationsForm) {
    std::string error;
    const auto session = tools::XSession::start(error);
    ASSERT_NE(session, nullptr) << error;
    platform::kill_processes_named("after");

    app::testing::ConfigFolder folder;
    config::AppConfig config;
    config.biometric = config::BiometricConfig{
        .url_aplikasi_fingerprint = fs::path(KPS_FAKE_BIOMETRIC_DIR) / "After.exe",
        .user_finger = "petugas",
        .password_finger = "rahasia-pw",
        .methods = config::BiometricMethods::Fingerprint,
    };
    folder.store(config);
    const fs::path log = folder.path() / "fake.log";

    const auto reply =
        tools::run_process({KPS_INVOKE_PATH, "launch_biometric_cmd",
                            R"({"jenis":"fingerprint","noKartu":" 0009876543210 "})"},
                           {{"APPDATA", folder.path().string()},
                            {"KPS_FAKE_BIO_LOG", log.string()},
                            {"KPS_BIOMETRIC_TIME_SCALE", "0.2"}});
    EXPECT_EQ(reply.exit_code, 0) << reply.err;
    EXPECT_NE(reply.out.find(R"({"ok":null})"), std::string::npos) << reply.out << reply.err;

    bool typed = false;
    for (int i = 0; i < 300 && !typed; ++i) {
        typed = std::ranges::count(read_lines(log), std::string("enter card=0009876543210")) > 0;
        if (!typed) std::this_thread::sleep_for(100ms);
    }
    std::string text;
    for (const auto& line : read_lines(log)) text += line + "\n";
    EXPECT_TRUE(typed) << "the card number did not arrive:\n" << text;
    EXPECT_TRUE(std::ranges::count(read_lines(log), std::string("start env=none")) == 1) << text;
    EXPECT_TRUE(std::ranges::count(read_lines(log),
                                   std::string("login user=petugas password=rahasia-pw ok")) == 1)
        << text;
    platform::kill_processes_named("after");
}

}  // namespace
}  // namespace kps::biometric_driver
