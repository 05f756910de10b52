#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/json.h"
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

std::string brackets(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Argument texts as a page or a script could send them: each gets its error line and exit
// status 1, never a crash (a signal) or a raw library text.
TEST(KpsInvoke, ArgumentShapesGetErrorTexts) {
    const std::string too_deep = "invalid page call: nesting deeper than 256 levels";
    struct Case {
        std::string command;
        std::string args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"process_checkin_mobilejkn", "{\"payload\":" + brackets(60000) + "}", too_deep},
        // A key after the deep value is what overflowed the reader itself.
        {"process_checkin_mobilejkn", "{\"payload\":" + brackets(60000) + ",\"x\":1}", too_deep},
        {"save_app_config", "{\"config\":{\"database\":" + brackets(5000) + "}}", too_deep},
        {"print_ticket_cmd", "{\"data\":" + brackets(257) + "}", too_deep},
        {"get_pasien_info", "{\"identifier\":" + brackets(60000) + "}", too_deep},
        {"get_pasien_info", "{\"identifier\":5}",
         "invalid args `identifier` for command `get_pasien_info`: invalid type: integer `5`, "
         "expected a string"},
        {"process_checkin_umum", "{\"noRkmMedis\":\"000002\",\"kdDokter\":[],\"kdPoli\":\"ANA\"}",
         "invalid args `kdDokter` for command `process_checkin_umum`: invalid type: sequence, "
         "expected a string"},
        {"search_booking_umum", "{\"norm\":null}",
         "invalid args `norm` for command `search_booking_umum`: invalid type: null, expected a "
         "string"},
        {"search_booking_umum", brackets(3),
         "invalid args `norm` for command `search_booking_umum`: command search_booking_umum "
         "expected a value for key norm but the IPC call used a bytes payload"},
        // Brackets inside a text are no nesting: the command reads it and judges it itself.
        {"test_updater_endpoint", "{\"url\":\"" + std::string(5000, '[') + "\"}", ""},
    };
    for (const auto& c : cases) {
        const auto r = kps::tools::run_process({KPS_INVOKE_PATH, c.command, c.args});
        ASSERT_EQ(r.exit_code, 1) << c.command << " " << c.args.substr(0, 60) << "\n" << r.err;
        const auto line = kps::common::parse_json(r.out);
        ASSERT_TRUE(line && line->contains("error")) << r.out;
        const std::string error = (*line)["error"].get<std::string>();
        if (c.error.empty()) {
            EXPECT_EQ(error.find("nesting"), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, c.error) << c.command;
        }
    }
}

}  // namespace
