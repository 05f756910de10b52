#include <gtest/gtest.h>

#include "run_process.h"

namespace {

TEST(KpsInvoke, UnknownCommandPrintsOneErrorLineAndExitsOne) {
    const auto r = kps::tools::run_process({KPS_INVOKE_PATH, "GET_APP_CONFIG"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(r.out, "{\"error\":\"Command GET_APP_CONFIG not found\"}\n");
}

}  // namespace
