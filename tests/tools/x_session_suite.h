// A GoogleTest fixture whose tests share one private X display (Xvfb + openbox), started once
// for the suite; a test fails at once when the display did not come up.
#pragma once

#include <gtest/gtest.h>

#include "x_session.h"

namespace kps::tools {

class XSessionSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        session_ = XSession::start(error).release();
        ASSERT_NE(session_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(session_, nullptr) << "no X display for the suite"; }

    inline static XSession* session_ = nullptr;
};

}  // namespace kps::tools
