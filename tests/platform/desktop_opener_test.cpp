#include "platform/desktop_opener.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "eventually.h"
#include "scoped_env.h"

namespace kps::platform {
namespace {

namespace fs = std::filesystem;

TEST(DesktopOpener, OnlyWebMailAndPhoneAddressesLeaveTheKiosk) {
    for (const char* address : {"http://x", "https://rs.example/kyc", "mailto:a@b", "tel:112"}) {
        EXPECT_TRUE(is_external_link(address)) << address;
    }
    for (const char* address : {"", "https://", "tel:", "HTTPS://x", "javascript:alert(1)",
                                "file:///etc/passwd", "kps://app/", "ftp://x", " https://x"}) {
        EXPECT_FALSE(is_external_link(address)) << address;
    }
}

// Replaces the desktop opener on PATH with a script that records its arguments, one a line.
class RecordingOpener : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kps-opener-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        log_ = dir_ / "opened.txt";
        const fs::path opener = dir_ / "xdg-open";
        // The record appears whole: written beside it, then renamed into place.
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                              << log_.string() << ".part' && mv '" << log_.string() << ".part' '"
                              << log_.string() << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
        env_.set("PATH", dir_.string() + ":" + getenv("PATH"));
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string recorded() const {
        EXPECT_TRUE(kps::tools::eventually([&] { return fs::exists(log_); }))
            << "the opener never ran";
        std::ifstream in(log_);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    kps::testing::ScopedEnv env_;
    fs::path dir_;
    fs::path log_;
};

TEST_F(RecordingOpener, AddressReachesTheOpenerAsOneArgumentWithoutAShell) {
    const std::string address =
        "http://rs.example:80/webapps/kyc/index.php?&nikagent=1 2;$(touch x)`id`";
    ASSERT_TRUE(open_with_desktop(address));
    EXPECT_EQ(recorded(), address + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "x"));
}

TEST(DesktopOpenerMissing, MissingOpenerIsReportedWithTheSystemReason) {
    kps::testing::ScopedEnv env;
    env.set("PATH", "/nonexistent-kps");
    auto opened = open_with_desktop("https://example.invalid/");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace kps::platform
