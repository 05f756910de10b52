// A GoogleTest fixture whose tests share one private X display and one Wine prefix made on it
// (the prefix's Wine session lives on the display it was started on); a test fails at once
// when either did not come up.
#pragma once

#include <gtest/gtest.h>

#include "wine_prefix.h"
#include "x_session_suite.h"

namespace kps::tools {

class WineSessionSuite : public XSessionSuite {
  protected:
    static void SetUpTestSuite() {
        XSessionSuite::SetUpTestSuite();
        std::string error;
        prefix_ = WinePrefix::make(error).release();
        ASSERT_NE(prefix_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
        XSessionSuite::TearDownTestSuite();
    }
    void SetUp() override {
        XSessionSuite::SetUp();
        ASSERT_NE(prefix_, nullptr) << "no Wine prefix for the suite";
    }

    inline static WinePrefix* prefix_ = nullptr;
};

}  // namespace kps::tools
