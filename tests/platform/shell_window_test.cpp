// The web-view shell in a real window under Xvfb: the bridge's replies and rejections, events
// from worker threads, window operations from worker threads, external links handed to the
// desktop opener, navigation away from the page refused, clipboard reading, file downloads,
// storage kept between starts, and
// the process ending with 0 when the window is closed.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/json.h"
#include "eventually.h"
#include "run_process.h"
#include "running_process.h"

namespace {

namespace fs = std::filesystem;
// Compared without regard to key order.
using Json = nlohmann::json;

struct HarnessRun {
    Json results;
    std::string window_id;
    int ready_lines = 0;
    std::string ready_line;
    std::optional<int> exit_code;
};

class ShellWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* display = std::getenv("KPS_TEST_DISPLAY");
        ASSERT_NE(display, nullptr)
            << "KPS_TEST_DISPLAY is not set: scripts/test starts Xvfb through "
               "scripts/services/xvfb.sh";
        display_ = display;
        // WebKit's web and network processes outlive the window's process for a moment; as
        // this process's orphans they can be waited for before the next start or the clean-up.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        root_ = fs::temp_directory_path() / ("kps-shell-window-" + std::to_string(getpid()));
        fs::create_directories(root_ / "bin");
        opened_ = root_ / "opened.txt";
        const fs::path opener = root_ / "bin" / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '"
                              << opened_.string() << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(root_); }

    HarnessRun run_harness() {
        HarnessRun run;
        kps::tools::RunningProcess harness(
            {KPS_SHELL_HARNESS_PATH},
            {{"DISPLAY", display_},
             {"XDG_DATA_HOME", (root_ / "data").string()},
             {"XDG_CACHE_HOME", (root_ / "cache").string()},
             {"XDG_CONFIG_HOME", (root_ / "config").string()},
             {"HOME", root_.string()},
             {"PATH", (root_ / "bin").string() + ":" + std::getenv("PATH")},
             {"NO_AT_BRIDGE", "1"}});
        EXPECT_TRUE(harness.started());
        const auto report = harness.wait_for_line("[HARNESS] report ", kps::tools::kReadyLimit);
        if (!report) {
            std::string printed;
            for (const std::string& line : harness.lines()) printed += line + "\n";
            ADD_FAILURE() << "the page never reported; the harness printed:\n" << printed;
            return run;
        }
        run.results = Json::parse(report->substr(std::string("[HARNESS] report ").size()));
        for (const std::string& line : harness.lines()) {
            if (line.starts_with("[HARNESS] ready ")) {
                ++run.ready_lines;
                run.ready_line = line;
            }
        }
        // The page's export is written by WebKit after the page reported; closing the window
        // before that would lose it.
        const auto saved = [&] {
            return std::ranges::any_of(harness.lines(), [](const std::string& line) {
                return line.starts_with("[KPS-SHELL] file saved: ");
            });
        };
        if (!saved()) {
            EXPECT_TRUE(harness.wait_for_line("[KPS-SHELL] file saved: ", kps::tools::kReadyLimit))
                << "the page's export was never saved";
        }
        const auto found = kps::tools::run_process(
            {"xdotool", "search", "--all", "--pid", std::to_string(harness.pid()), "--name",
             "^KPS SHELL HARNESS$"},
            {{"DISPLAY", display_}});
        run.window_id = found.out.substr(0, found.out.find('\n'));
        EXPECT_FALSE(run.window_id.empty()) << found.err;

        const auto props = kps::tools::run_process(
            {"xprop", "-id", run.window_id, "_MOTIF_WM_HINTS"}, {{"DISPLAY", display_}});
        // flags 0x2 (decorations given), decorations 0: the worker's set_decorations(false).
        EXPECT_NE(props.out.find("= 0x2, 0x0, 0x0"), std::string::npos) << props.out;

        const auto closed =
            kps::tools::run_process({KPS_X11_CLOSE_PATH, run.window_id}, {{"DISPLAY", display_}});
        EXPECT_EQ(closed.exit_code, 0) << closed.err;
        run.exit_code = harness.wait_exit(kps::tools::kReadyLimit);
        EXPECT_TRUE(kps::tools::eventually([] {
            pid_t ended;
            while ((ended = waitpid(-1, nullptr, WNOHANG)) > 0) {
            }
            return ended < 0 && errno == ECHILD;
        })) << "a WebKit process of the window did not end after it";
        return run;
    }

    // The opener's records, sorted, once `count` have arrived.
    std::vector<std::string> opened_links(size_t count) const {
        std::vector<std::string> lines;
        EXPECT_TRUE(kps::tools::eventually([&] {
            lines.clear();
            std::istringstream in(read(opened_));
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            return lines.size() >= count;
        })) << "the opener was started "
            << lines.size() << " times";
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    static std::string read(const fs::path& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string display_;
    fs::path root_;
    fs::path opened_;
};

TEST_F(ShellWindow, PageCallsEventsLinksAndNavigationInARealWindow) {
    const HarnessRun run = run_harness();
    const Json& r = run.results;
    ASSERT_TRUE(r.is_object());

    // Replies resolve with the JSON value, null included; concurrent calls each get their own.
    EXPECT_EQ(r["echoSync"], Json::parse(R"({"ok":{"a":[1,"dua",null],"s":"é\u2028</script>"}})"));
    EXPECT_EQ(r["echoNull"], Json::parse(R"({"ok":null})"));
    EXPECT_EQ(r["echoAsync"], Json::parse(R"({"ok":42})"));
    EXPECT_EQ(r["parallel"], Json::parse(R"([{"ok":3},{"ok":1},{"ok":2}])"));

    // Rejections are Errors whose message is exactly the backend's text.
    const auto rejected = [](const std::string& text) {
        return Json{{"error", text}, {"isError", true}};
    };
    EXPECT_EQ(r["failSync"], rejected("Gagal memuat data: koneksi \"terputus\""));
    EXPECT_EQ(r["failAsync"], rejected("Gagal memuat data: koneksi \"terputus\""));
    EXPECT_EQ(r["unknown"], rejected("Command no_such_command not found"));
    const std::string missing =
        "invalid args `name` for command `need_name`: command need_name missing required key name";
    EXPECT_EQ(r["missingKey"], rejected(missing));
    EXPECT_EQ(r["noArgs"], rejected(missing));
    EXPECT_EQ(r["bytesPayload"],
              rejected("invalid args `name` for command `need_name`: command need_name expected a "
                       "value for key name but the IPC call used a bytes payload"));
    EXPECT_EQ(r["malformed"],
              rejected("invalid page call: expected an object with a command name"));

    // An event emitted on a worker thread reaches the page's listener.
    EXPECT_EQ(r["emit"], Json::parse(R"({"ok":null})"));
    EXPECT_EQ(r["events"], Json::parse(R"([{"event":"updater-progress","payload":{"downloaded":5,
        "total":10,"percentage":50,"status":"Mengunduh... 50%"}}])"));

    // Window operations from a worker reach the real window; its native id is the X11 window.
    ASSERT_TRUE(r["window"].contains("ok")) << r["window"];
    EXPECT_EQ(r["window"]["ok"]["label"], "main");
    EXPECT_EQ(r["window"]["ok"]["handle"], Json(std::stoull(run.window_id)));
    EXPECT_EQ(run.ready_lines, 1);
    EXPECT_EQ(run.ready_line, "[HARNESS] ready main " + run.window_id);

    // The page may read what it (or a scanner's program) put on the clipboard.
    EXPECT_EQ(r["clipboard"], Json::parse(R"({"ok":"0001234567890"})"));

    // Only _blank web and mail links leave, each as one argument; nothing navigates away. The
    // opener is not waited for, so the two launches may land in either order.
    EXPECT_EQ(opened_links(2),
              (std::vector<std::string>{
                  "1|https://example.invalid/kyc/index.php?&nikagent=1234%20x;$(touch%20pwned)",
                  "1|mailto:loket@example.invalid"}));
    EXPECT_EQ(r["location"], "kps://app/index.html");

    // A file the page saves lands in the download folder.
    EXPECT_EQ(read(root_ / "Downloads" / "config.json"), R"({"printer_name":"POS-58"})");
    EXPECT_EQ(r["frameLocation"], "about:blank");

    EXPECT_EQ(run.exit_code, std::optional<int>(0));
}

TEST_F(ShellWindow, BrowserStorageOutlivesTheProcess) {
    const HarnessRun first = run_harness();
    EXPECT_EQ(first.results["storedBefore"], nullptr);
    EXPECT_TRUE(fs::exists(root_ / "data" / "kps-shell-harness"));
    const HarnessRun second = run_harness();
    EXPECT_EQ(second.results["storedBefore"], "tersimpan");
    // The second export does not overwrite the first.
    EXPECT_TRUE(fs::exists(root_ / "Downloads" / "config.json"));
    EXPECT_TRUE(fs::exists(root_ / "Downloads" / "config (1).json"));
}

}  // namespace
