#include "common/unicode_trim.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kps::common {
namespace {

TEST(TrimUnicode, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"POS-58", "POS-58"},
        {" \t\r\nPOS 58\n ", "POS 58"},
        {"\u00a0\u2003POS-58\u3000\u2029", "POS-58"},
        {"\u200bPOS\u200b", "\u200bPOS\u200b"},  // zero-width space is no white space
        {"Kasir \u00e9", "Kasir \u00e9"},
        {" \u3000 ", ""},
        {"", ""},
        {"\xc2 POS", "\xc2 POS"},  // a broken sequence is kept, never read as a no-break space
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(trim_unicode(in), out) << in;
}

}  // namespace
}  // namespace kps::common
