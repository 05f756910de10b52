// A GoogleTest fixture whose tests share one private X display (Xvfb + openbox), started once
// for the suite; a test fails at once when the display did not come up. The suite's set-up
// only keeps the reason: a failure there would make GoogleTest skip every test, which ctest
// counts as skipped rather than failed.
#pragma once

#include <gtest/gtest.h>

#include "x_session.h"

namespace kps::tools {

class XSessionSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_ = XSession::start(session_error_).release(); }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(session_, nullptr) << "no X display for the suite: " << session_error_;
    }

    inline static XSession* session_ = nullptr;
    inline static std::string session_error_;
};

}  // namespace kps::tools
