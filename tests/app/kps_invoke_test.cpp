#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "run_process.h"

namespace {

TEST(KpsInvoke, UnknownCommandPrintsOneErrorLineAndExitsOne) {
    const auto r = kps::tools::run_process({KPS_INVOKE_PATH, "GET_APP_CONFIG"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(r.out, "{\"error\":\"Command GET_APP_CONFIG not found\"}\n");
}

TEST(KpsInvoke, SetKioskModeLogsAndAppliesTheWindowedPlacement) {
    const auto r =
        kps::tools::run_process({KPS_INVOKE_PATH, "set_kiosk_mode_cmd", R"({"enable":false})"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "{\"ok\":null}\n");
    const auto logged = r.err.find(
        "[VESTRA-BACKEND] 🖥️ Menyesuaikan mode tampilan jendela (Kiosk Fullscreen: "
        "false)...\n");
    const auto first_op = r.err.find("window set_always_on_top(false)");
    const auto last_op = r.err.find("window maximize");
    EXPECT_NE(logged, std::string::npos) << r.err;
    EXPECT_LT(logged, first_op) << r.err;
    EXPECT_LT(first_op, last_op) << r.err;
}

TEST(KpsInvoke, SetKioskModeRejectsATextForEnable) {
    const auto r =
        kps::tools::run_process({KPS_INVOKE_PATH, "set_kiosk_mode_cmd", R"({"enable":"true"})"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(
        r.out.starts_with("{\"error\":\"invalid args `enable` for command `set_kiosk_mode_cmd`: "))
        << r.out;
}

TEST(KpsInvoke, FocusKioskWindowLogsRestoresAndRepliesNull) {
    char folder[] = "/tmp/kps-focus.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const auto r =
        kps::tools::run_process({KPS_INVOKE_PATH, "focus_kiosk_window_cmd"}, {{"APPDATA", folder}});
    std::filesystem::remove_all(folder);
    EXPECT_EQ(r.out, "{\"ok\":null}\n") << r.err;
    const auto logged = r.err.find(
        "[VESTRA-BACKEND] 🎯 Mengangkat kembali jendela KPS ke layar utama & Dismiss Biometrik "
        "(Restore Foreground Focus)...\n");
    EXPECT_NE(logged, std::string::npos) << r.err;
    // The built-in location is the lobby kiosk.
    EXPECT_LT(logged, r.err.find("window set_always_on_top(true)")) << r.err;
    EXPECT_NE(r.err.find("window set_always_on_top(false)"), std::string::npos) << r.err;
}

}  // namespace
