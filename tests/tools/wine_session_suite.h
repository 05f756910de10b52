// A GoogleTest fixture whose tests share one private X display and one Wine prefix made on it
// (the prefix's Wine session lives on the display it was started on); a test fails at once
// when either did not come up (the reason kept by the suite's set-up, as XSessionSuite does).
#pragma once

#include <gtest/gtest.h>

#include "wine_prefix.h"
#include "x_session_suite.h"

namespace kps::tools {

class WineSessionSuite : public XSessionSuite {
  protected:
    static void SetUpTestSuite() {
        XSessionSuite::SetUpTestSuite();
        if (session_ != nullptr) prefix_ = WinePrefix::make(prefix_error_).release();
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
        XSessionSuite::TearDownTestSuite();
    }
    void SetUp() override {
        XSessionSuite::SetUp();
        ASSERT_NE(prefix_, nullptr) << "no Wine prefix for the suite: " << prefix_error_;
    }

    inline static WinePrefix* prefix_ = nullptr;
    inline static std::string prefix_error_;
};

}  // namespace kps::tools
