#include "config/update_install.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>

#include "common/json.h"
#include "eventually.h"
#include "run_process.h"
#include "scoped_env.h"
#include "updater_fixture.h"

namespace kps::config {
namespace {

using common::Json;
using namespace kps::testing;

UpdateServer& server() {
    static UpdateServer s;
    return s;
}

// The installer a release would ship: it records that it ran and with which arguments.
const std::string kInstaller = "#!/bin/sh\necho \"ran with $*\" > \"$KPS_TEST_MARKER\"\n";

class RecordingEvents : public platform::AppEvents {
  public:
    void emit(const std::string& event, const Json& payload) override {
        std::lock_guard lock(mutex);
        events.push_back(event + " " + payload.dump());
    }
    std::mutex mutex;
    std::vector<std::string> events;
};

std::vector<std::string> progress_events_in(const std::string& stderr_text) {
    std::vector<std::string> found;
    const std::regex line(R"(\[kps-invoke\] event (updater-progress \{.*\}))");
    for (std::sregex_iterator it(stderr_text.begin(), stderr_text.end(), line), end; it != end;
         ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

class DirectUpdate : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "tmp");
        write_text(dir_ / "setup.exe", kInstaller);
        // Downloads made in this process land here too, apart from other tests' folders.
        env_.set("TMPDIR", dir_ / "tmp");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Publishes the installer under `path` with a signature made by `key` (and `flags`).
    void publish(const std::string& path, const std::string& body, const fs::path& key,
                 const std::string& flags = "", UpdateServer::Reply reply = {}) {
        write_text(dir_ / "signed.bin", body);
        fs::remove(dir_ / "signed.bin.minisig");
        ASSERT_TRUE(minisign("-S " + flags + " -s " + key.string() + " -m " +
                             (dir_ / "signed.bin").string()));
        reply.body = body;
        server().put(path, reply);
        server().put(path + ".minisig", {.body = read_text(dir_ / "signed.bin.minisig")});
    }

    // Runs the command in kps-invoke built with the development key, or in `program`.
    tools::ProcessResult invoke(const std::string& url,
                                const std::string& program = KPS_INVOKE_PATH) {
        return tools::run_process(
            {program, "download_and_install_direct_update", Json{{"downloadUrl", url}}.dump()},
            {{"TMPDIR", (dir_ / "tmp").string()}, {"KPS_TEST_MARKER", (dir_ / "marker").string()}});
    }

    bool left_installer_files() const { return !fs::is_empty(dir_ / "tmp"); }

    kps::testing::ScopedEnv env_;
    fs::path dir_;
};

TEST_F(DirectUpdate, VerifiedInstallerRunsWithSilentFlagAndKioskEnds) {
    publish("/good/setup.exe", kInstaller, dev_secret_key(), "", {.chunk = 290, .pause_ms = 30});
    const auto start = std::chrono::steady_clock::now();
    const auto r = invoke(server().url("/good/setup.exe"));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"ok\":\"Pemasangan installer dimulai. Aplikasi akan memuat ulang otomatis.\"}\n");
    EXPECT_GE(took, std::chrono::milliseconds(1200)) << "the kiosk ends about 1.3 s after replying";
    // The installer runs on after the kiosk has ended; its record is whole once it ends a line.
    EXPECT_TRUE(tools::eventually([&] { return read_text(dir_ / "marker").ends_with('\n'); }))
        << "the installer never ran";
    EXPECT_EQ(read_text(dir_ / "marker"), "ran with /S\n");
    EXPECT_FALSE(left_installer_files()) << "the download folder goes with the kiosk";

    const auto events = progress_events_in(r.err);
    ASSERT_GE(events.size(), 3u) << r.err;
    const size_t total = kInstaller.size();
    EXPECT_EQ(events.front(),
              "updater-progress {\"downloaded\":0,\"total\":" + std::to_string(total) +
                  ",\"percentage\":0,\"status\":\"Memulai pengunduhan...\"}");
    EXPECT_EQ(events.back(), "updater-progress {\"downloaded\":" + std::to_string(total) +
                                 ",\"total\":" + std::to_string(total) +
                                 ",\"percentage\":100,\"status\":\"Pemasangan installer sedang "
                                 "berjalan...\"}");
    EXPECT_NE(r.err.find("[VESTRA-BACKEND] ✅ Download selesai: " + std::to_string(total) +
                         " bytes. Menjalankan installer..."),
              std::string::npos);
}

TEST_F(DirectUpdate, LegacySignatureIsAcceptedToo) {
    publish("/legacy/setup.exe", kInstaller, dev_secret_key(), "-l");
    const auto r = invoke(server().url("/legacy/setup.exe"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(tools::eventually([&] { return fs::exists(dir_ / "marker"); }))
        << "the installer never ran";
}

TEST_F(DirectUpdate, TamperedOrForeignInstallersNeverRun) {
    ASSERT_TRUE(
        minisign("-G -W -f -p " + (dir_ / "o.pub").string() + " -s " + (dir_ / "o.key").string()));
    publish("/foreign/setup.exe", kInstaller, dir_ / "o.key");
    publish("/flipped/setup.exe", kInstaller, dev_secret_key());
    std::string flipped = kInstaller;
    flipped[12] ^= 0x01;
    server().put("/flipped/setup.exe", {.body = flipped});
    server().put("/unsigned/setup.exe", {.body = kInstaller});

    for (const std::string path :
         {"/foreign/setup.exe", "/flipped/setup.exe", "/unsigned/setup.exe"}) {
        const auto r = invoke(server().url(path));
        EXPECT_EQ(r.exit_code, 1) << path << ": " << r.out;
        EXPECT_NE(r.out.find("Installer update ditolak: tanda tangan tidak sah"), std::string::npos)
            << path << ": " << r.out;
        EXPECT_FALSE(fs::exists(dir_ / "marker")) << path << " must not run";
        EXPECT_FALSE(left_installer_files()) << path << ": a rejected installer is deleted";
    }
}

// The development key's secret is in this repository: a kiosk built as the README says (no
// key of its own) must refuse even an installer signed with it, and fetch nothing.
TEST_F(DirectUpdate, AKioskBuiltWithoutItsOwnKeyDownloadsNothing) {
    if (KPS_RELEASE_HAS_UPDATER_KEY) GTEST_SKIP() << "this build was given an updater key";
    publish("/keyless/setup.exe", kInstaller, dev_secret_key());
    const auto r = invoke(server().url("/keyless/setup.exe"), KPS_RELEASE_INVOKE_PATH);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "{\"error\":\"Pembaruan langsung tidak tersedia: aplikasi ini dibuat tanpa kunci "
              "publik updater (KPS_UPDATER_PUBKEY). Pasang versi baru secara manual.\"}\n");
    EXPECT_EQ(server().requests("/keyless/setup.exe"), 0);
    EXPECT_EQ(server().requests("/keyless/setup.exe.minisig"), 0);
    EXPECT_FALSE(fs::exists(dir_ / "marker"));
    EXPECT_FALSE(left_installer_files());
}

TEST_F(DirectUpdate, ProgressFollowsTheAnnouncedLength) {
    // 1000 bytes in pieces of 290 and 710, as a slow network hands them over.
    const std::string body(1000, 'x');
    auto events = std::make_shared<RecordingEvents>();
    // Each piece goes out once the kiosk has reported the one before, so that a loaded machine
    // cannot read two pieces at once.
    const auto reported = [events](size_t offset) {
        tools::eventually([&] {
            std::lock_guard lock(events->mutex);
            return !events->events.empty() &&
                   events->events.back().find("\"downloaded\":" + std::to_string(offset) + ",") !=
                       std::string::npos;
        });
    };
    server().put("/progress.bin",
                 {.body = body, .chunk = 290, .pause_ms = 150, .before_piece = reported});
    server().put("/progress.bin.minisig", {.body = "not a signature"});
    auto r = download_and_install_direct_update(events, server().url("/progress.bin"));
    ASSERT_FALSE(r);
    ASSERT_GE(events->events.size(), 3u);
    EXPECT_EQ(
        events->events[0],
        R"(updater-progress {"downloaded":0,"total":1000,"percentage":0,"status":"Memulai pengunduhan..."})");
    EXPECT_EQ(
        events->events[1],
        R"(updater-progress {"downloaded":290,"total":1000,"percentage":28,"status":"Mengunduh... 28%"})");
    EXPECT_EQ(
        events->events.back(),
        R"(updater-progress {"downloaded":1000,"total":1000,"percentage":100,"status":"Mengunduh... 100%"})");

    server().put("/unsized.bin",
                 {.body = body, .announce_length = false, .chunk = 400, .pause_ms = 50});
    server().put("/unsized.bin.minisig", {.body = "not a signature"});
    auto unsized = std::make_shared<RecordingEvents>();
    ASSERT_FALSE(download_and_install_direct_update(unsized, server().url("/unsized.bin")));
    for (const auto& e : unsized->events) {
        EXPECT_NE(e.find(R"("total":0,"percentage":0)"), std::string::npos) << e;
    }
}

TEST_F(DirectUpdate, FailureTexts) {
    auto events = std::make_shared<RecordingEvents>();
    auto missing = download_and_install_direct_update(events, server().url("/nothing.exe"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Download gagal dengan status HTTP 404");
    EXPECT_TRUE(events->events.empty());

    auto bad = download_and_install_direct_update(events, "http://127.0.0.1:1/setup.exe");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(),
              "Gagal menghubungi download URL: error sending request for url "
              "(http://127.0.0.1:1/setup.exe)");
    auto empty = download_and_install_direct_update(events, "");
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(), "Gagal menghubungi download URL: builder error");
}

TEST_F(DirectUpdate, FailedAttemptsLeaveNoFolder) {
    server().put("/unsigned.bin", {.body = std::string(500, 'x')});
    for (const std::string path : {"/unsigned.bin", "/nothing.exe"}) {
        ASSERT_FALSE(download_and_install_direct_update(nullptr, server().url(path)));
        EXPECT_FALSE(left_installer_files()) << path;
    }
}

TEST_F(DirectUpdate, FoldersOfEarlierAttemptsAreRemoved) {
    const fs::path tmp = dir_ / "tmp";
    const auto hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::string name : {"kps-update-old111", "other-old"}) {
        fs::create_directories(tmp / name);
        write_text(tmp / name / "KerovanaSulvakiSEP_Update_Setup.exe", kInstaller);
        fs::last_write_time(tmp / name, hour_ago);
    }
    fs::create_directories(tmp / "kps-update-now222");
    // A link of that name is not this kiosk's folder: neither it nor what it points to goes.
    fs::create_directories(dir_ / "kept");
    write_text(dir_ / "kept" / "file", "x");
    fs::last_write_time(dir_ / "kept", hour_ago);
    fs::create_directory_symlink(dir_ / "kept", tmp / "kps-update-link33");

    ASSERT_FALSE(download_and_install_direct_update(nullptr, server().url("/nothing.exe")));
    EXPECT_FALSE(fs::exists(tmp / "kps-update-old111"));
    EXPECT_TRUE(fs::exists(tmp / "kps-update-now222")) << "it may belong to a running attempt";
    EXPECT_TRUE(fs::exists(tmp / "other-old"));
    EXPECT_TRUE(fs::is_symlink(tmp / "kps-update-link33"));
    EXPECT_TRUE(fs::exists(dir_ / "kept" / "file"));
}

TEST_F(DirectUpdate, ASecondDownloadWhileOneRunsIsRefused) {
    server().put("/slow-setup.exe", {.body = std::string(400, 'x'), .chunk = 100, .pause_ms = 300});
    std::expected<std::string, std::string> first;
    std::thread t([&] {
        first = download_and_install_direct_update(nullptr, server().url("/slow-setup.exe"));
    });
    // The second call comes while the first one's download is under way.
    EXPECT_TRUE(tools::eventually([] { return server().requests("/slow-setup.exe") > 0; }));
    auto second = download_and_install_direct_update(nullptr, server().url("/slow-setup.exe"));
    t.join();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "Pengunduhan update lain sedang berjalan. Tunggu hingga selesai.");
    ASSERT_FALSE(first) << "the unsigned first download is rejected, not run";
}

}  // namespace
}  // namespace kps::config
