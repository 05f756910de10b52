#include "app/satusehat.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "config_folder.h"
#include "run_process.h"
#include "running_process.h"

namespace kps::app {
namespace {

namespace fs = std::filesystem;

config::SatuSehatConfig settings(std::string host, std::string port, std::string folder,
                                 std::string nik) {
    return {.host_hybrid_web = std::move(host),
            .port_web = std::move(port),
            .hybrid_web = std::move(folder),
            .default_agent_nik = std::move(nik)};
}

TEST(SatuSehatAddress, SettingsFillTheTemplate) {
    EXPECT_EQ(satusehat_address(settings("10.0.0.9", "8080", "webapps", "3271234567890001")),
              "http://10.0.0.9:8080/webapps/kyc/index.php?&nikagent=3271234567890001");
    // The built-in settings: empty host and agent, still an address.
    EXPECT_EQ(satusehat_address(settings("", "80", "webapps", "")),
              "http://:80/webapps/kyc/index.php?&nikagent=");
    EXPECT_EQ(satusehat_address(settings("simrs.rs-sehat.local", "", "a/b", "1")),
              "http://simrs.rs-sehat.local:/a/b/kyc/index.php?&nikagent=1");
    EXPECT_EQ(satusehat_address(settings("[fd00::1]", "80", "web", "1")),
              "http://[fd00::1]:80/web/kyc/index.php?&nikagent=1");
}

TEST(SatuSehatAddress, StoredValuesCannotAddQueriesFragmentsUsersOrHosts) {
    // The agent number stays one query value.
    EXPECT_EQ(satusehat_address(settings("h", "80", "w", "1&admin=1#x y")),
              "http://h:80/w/kyc/index.php?&nikagent=1%26admin%3D1%23x%20y");
    // The folder stays a path: no query or fragment, existing escapes kept.
    EXPECT_EQ(satusehat_address(settings("h", "80", "web apps?x=1#top", "1")),
              "http://h:80/web%20apps%3Fx=1%23top/kyc/index.php?&nikagent=1");
    EXPECT_EQ(satusehat_address(settings("h", "80", "web%20apps%zz", "1")),
              "http://h:80/web%20apps%25zz/kyc/index.php?&nikagent=1");

    const std::string bad_host =
        "Gagal membuka browser: alamat server SatuSehat (host_hybrid_web) tidak valid";
    for (const std::string host :
         {"evil.example@10.0.0.9", "10.0.0.9/x", "10.0.0.9:81", "h?q", "h#f", "h h",
          "evil\xEF\xBC\x8F"
          "x",
          "[fd00::1]x"}) {
        EXPECT_EQ(satusehat_address(settings(host, "80", "w", "1")), std::unexpected(bad_host))
            << host;
    }
    const std::string bad_port =
        "Gagal membuka browser: port server SatuSehat (port_web) tidak valid";
    for (const std::string port : {"80/evil", "80@x", " 80", "8O"}) {
        EXPECT_EQ(satusehat_address(settings("h", port, "w", "1")), std::unexpected(bad_port))
            << port;
    }
}

// kps-invoke launch_satusehat with a fake xdg-open first on PATH that records its arguments.
class LaunchSatuSehat : public ::testing::Test {
  protected:
    void SetUp() override {
        bin_ = folder_.path() / "bin";
        fs::create_directories(bin_);
        record_ = folder_.path() / "opened";
    }

    void fake_opener(int exit_status) {
        const fs::path opener = bin_ / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\n"
                              << "printf '%s\\n' \"$#\" \"$@\" > \"$KPS_OPENED\"\n"
                              << "exit " << exit_status << "\n";
        fs::permissions(opener, fs::perms::owner_all);
    }

    tools::ProcessResult invoke(const std::string& path) {
        return tools::run_process({KPS_INVOKE_PATH, "launch_satusehat"},
                                  {{"APPDATA", folder_.path().string()},
                                   {"PATH", path},
                                   {"KPS_OPENED", record_.string()}});
    }

    std::string path_with_fake() const { return bin_.string() + ":" + getenv("PATH"); }

    std::string opened() const {
        std::ifstream in(record_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    testing::ConfigFolder folder_;
    fs::path bin_;
    fs::path record_;
};

TEST_F(LaunchSatuSehat, OpensTheStoredAddressAsOneArgument) {
    config::AppConfig config = config::default_app_config();
    config.satusehat = settings("10.0.0.9", "80", "webapps", "3271 ; rm -rf / $(id)");
    folder_.store(config);
    fake_opener(0);
    const auto r = invoke(path_with_fake());
    EXPECT_EQ(r.out, "{\"ok\":null}\n") << r.err;
    EXPECT_EQ(opened(),
              "1\nhttp://10.0.0.9:80/webapps/kyc/index.php?&nikagent="
              "3271%20%3B%20rm%20-rf%20%2F%20%24%28id%29\n");
    EXPECT_NE(r.err.find("[VESTRA-BACKEND] Membuka portal SatuSehat di browser...\n"),
              std::string::npos)
        << r.err;
}

TEST_F(LaunchSatuSehat, WithoutStoredSettingsTheBuiltInAddressIsStillOpened) {
    fake_opener(0);
    const auto r = invoke(path_with_fake());
    EXPECT_EQ(r.out, "{\"ok\":null}\n") << r.err;
    EXPECT_EQ(opened(), "1\nhttp://:80/webapps/kyc/index.php?&nikagent=\n");
}

TEST_F(LaunchSatuSehat, OpenerFailuresAreReported) {
    fake_opener(4);
    auto r = invoke(path_with_fake());
    EXPECT_EQ(r.out, "{\"error\":\"Gagal membuka browser: xdg-open exited with status 4\"}\n");

    r = invoke(bin_.string() + "/missing");
    EXPECT_EQ(r.out,
              "{\"error\":\"Gagal membuka browser: No such file or directory (os error 2)\"}\n");
}

// The real xdg-open on a desktop with no opener of its own (a plain window manager, as on the
// kiosk) starts the browser itself and ends only when the browser is closed.
TEST_F(LaunchSatuSehat, ABrowserThatTheOpenerRunsInTheForegroundIsNotWaitedFor) {
    const fs::path browser = bin_ / "kps-fake-browser";
    const fs::path browser_pid = folder_.path() / "browser.pid";
    std::ofstream(browser) << "#!/bin/sh\n"
                           << "printf '%s\\n' \"$@\" > '" << record_.string() << "'\n"
                           << "echo $$ > '" << browser_pid.string() << "'\n"
                           << "exec sleep 30\n";
    fs::permissions(browser, fs::perms::owner_all);
    const fs::path data = folder_.path() / "data";
    const fs::path settings = folder_.path() / "settings";
    fs::create_directories(data / "applications");
    fs::create_directories(settings);
    std::ofstream(data / "applications" / "kps-fake-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Browser\nExec=" << browser.string()
        << " %u\nMimeType=x-scheme-handler/http;\n";
    std::ofstream(settings / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/http=kps-fake-browser.desktop\n";

    std::error_code ignored;
    const auto begin = std::chrono::steady_clock::now();
    const auto r = tools::run_process({KPS_INVOKE_PATH, "launch_satusehat"},
                                      {{"APPDATA", folder_.path().string()},
                                       {"XDG_CURRENT_DESKTOP", "X-Generic"},
                                       {"DISPLAY", ":0"},
                                       {"XDG_DATA_HOME", data.string()},
                                       {"XDG_DATA_DIRS", data.string()},
                                       {"XDG_CONFIG_HOME", settings.string()},
                                       {"XDG_CONFIG_DIRS", settings.string()}});
    const auto took = std::chrono::steady_clock::now() - begin;
    // The command stops waiting for the opener before a slow machine has run the browser.
    const auto deadline = std::chrono::steady_clock::now() + tools::kReadyLimit;
    const auto browser_started = [&] {
        const auto size = fs::file_size(browser_pid, ignored);
        return !ignored && size > 0;
    };
    while (!browser_started() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream pid_file(browser_pid);
    pid_t pid = 0;
    if (pid_file >> pid && pid > 0) kill(pid, SIGTERM);

    EXPECT_EQ(r.out, "{\"ok\":null}\n") << r.err;
    EXPECT_EQ(opened(), "http://:80/webapps/kyc/index.php?&nikagent=\n");
    EXPECT_LT(took, std::chrono::seconds(15)) << "the command waited for the browser to close";
}

TEST_F(LaunchSatuSehat, AnUnsafeHostIsRefusedWithoutStartingTheOpener) {
    config::AppConfig config = config::default_app_config();
    config.satusehat = settings("evil.example#", "80", "webapps", "1");
    folder_.store(config);
    fake_opener(0);
    const auto r = invoke(path_with_fake());
    EXPECT_EQ(r.out,
              "{\"error\":\"Gagal membuka browser: alamat server SatuSehat (host_hybrid_web) "
              "tidak valid\"}\n");
    EXPECT_FALSE(fs::exists(record_));
}

}  // namespace
}  // namespace kps::app
