// How the kiosk process ends when it cannot start: the fatal text on standard error, nothing
// on standard output, exit code 101.
#include <gtest/gtest.h>

#include "run_process.h"

namespace {

TEST(Startup, FailedContextEndsWith101BeforeAnyWindow) {
    // No display at all: the context fails before the shell would need one.
    const auto r = kps::tools::run_process({KPS_FAILING_CONTEXT_PATH}, {{"DISPLAY", ""}});
    EXPECT_EQ(r.exit_code, 101);
    EXPECT_EQ(r.err,
              "failed to create the generated application context: the embedded page has no "
              "/index.html\n");
    EXPECT_EQ(r.out, "");
}

TEST(Startup, KioskWithoutDisplayEndsWith101) {
    const auto r = kps::tools::run_process({KPS_KIOSK_PATH}, {{"DISPLAY", ":65000"}});
    EXPECT_EQ(r.exit_code, 101);
    EXPECT_EQ(r.err,
              "error while running kerovana sulvaki vestra application: failed to open display "
              "\":65000\"\n");
    EXPECT_EQ(r.out, "");
}

}  // namespace
