#include "checkin/booking_identifier.h"

#include <gtest/gtest.h>

namespace kps::checkin {
namespace {

TEST(BookingIdentifier, OneLeadingNumberLabelAndTheBlanksGo) {
    struct Case {
        std::string_view raw;
        std::string_view cleaned;
    };
    const Case cases[] = {
        {"  no. 000987 ", "000987"},
        {"No.56789", "56789"},
        {"NO 56789", "56789"},
        {"nO.  56789", "56789"},
        {"NO. NO. 7", "NO. 7"},  // one label only
        {"NOMOR7", "NOMOR7"},
        {"NOVA7", "NOVA7"},
        {"0NO.7", "0NO.7"},
        {"NO.", ""},
        {"NO. ", ""},
        {"NO ", "NO"},  // trimmed first: "NO" alone carries no label
        {"NO", "NO"},
        {"\u00a0\u3000 0001234567890\t", "0001234567890"},  // Unicode blanks
        {"", ""},
        {"2026/01/05/000042", "2026/01/05/000042"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalize_booking_identifier(c.raw), c.cleaned) << "'" << c.raw << "'";
    }
}

}  // namespace
}  // namespace kps::checkin
