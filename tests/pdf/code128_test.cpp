#include "pdf/code128.h"

#include <gtest/gtest.h>

#include <set>

namespace kps::pdf {
namespace {

TEST(Code128, SymbolValuesAreStartBBytesCheckAndStop) {
    struct Case {
        std::string text;
        std::vector<int> values;
    };
    const Case cases[] = {
        {"", {104, 1, 106}},
        {"ABC", {104, 33, 34, 35, 1, 106}},
        {"\u00E9", {104, 0, 0, 1, 106}},           // two bytes, two blanks
        {"a\tb~", {104, 65, 0, 66, 94, 22, 106}},  // a control byte reads as a blank
        {"0301R0010826V000001",
         {104, 16, 19, 16, 17, 50, 16, 16, 17, 16, 24, 18, 22, 54, 16, 16, 16, 16, 16, 17, 2, 106}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(code128b_values(c.text), c.values) << "text \"" << c.text << "\"";
    }
}

TEST(Code128, CheckValueWeightsWrapAroundPastOneHundredThree) {
    // 110 copies of "!" (value 1): the weights 1..110 sum to 6105; plus 104 gives 6209 = 29 mod
    // 103.
    const auto values = code128b_values(std::string(110, '!'));
    EXPECT_EQ(values[values.size() - 2], 29);
}

TEST(Code128, PatternsFollowTheStandardTable) {
    EXPECT_EQ(code128_pattern(0), "11011001100");
    EXPECT_EQ(code128_pattern(33), "10100011000");   // "A"
    EXPECT_EQ(code128_pattern(94), "10001011110");   // "~"
    EXPECT_EQ(code128_pattern(103), "11010000100");  // start A
    EXPECT_EQ(code128_pattern(104), "11010010000");  // start B
    EXPECT_EQ(code128_pattern(105), "11010011100");  // start C
    EXPECT_EQ(code128_pattern(106), "1100011101011");
    std::set<std::string_view> distinct;
    for (int v = 0; v < 106; ++v) {
        const std::string_view p = code128_pattern(v);
        ASSERT_EQ(p.size(), 11u) << "value " << v;
        // Three bars and three spaces, each one to four modules wide, starting with a bar.
        int runs = 0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (i == 0 || p[i] != p[i - 1]) ++runs;
        }
        EXPECT_EQ(runs, 6) << "value " << v;
        EXPECT_EQ(p.front(), '1') << "value " << v;
        EXPECT_EQ(p.back(), '0') << "value " << v;
        EXPECT_EQ(p.find("11111"), std::string_view::npos) << "value " << v;
        EXPECT_EQ(p.find("00000"), std::string_view::npos) << "value " << v;
        distinct.insert(p);
    }
    EXPECT_EQ(distinct.size(), 106u);
}

TEST(Code128, ModulesRunFromStartToStopWithoutQuietZone) {
    EXPECT_EQ(code128b_modules(""),
              "11010010000"
              "11001101100"
              "1100011101011");
    EXPECT_EQ(code128b_modules("ABC").size(), 68u);
    EXPECT_EQ(code128b_modules("0301R0010826V000001").size(), 244u);
}

}  // namespace
}  // namespace kps::pdf
