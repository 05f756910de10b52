// The pure rules of the check-in: phone numbers, the class entitlement, the visit type, and
// the numbers the insurer's queue service takes.
#include <gtest/gtest.h>

#include "checkin/class_entitlement.h"
#include "checkin/phone_number.h"
#include "checkin/visit_rules.h"
#include "common/json.h"
#include "config/app_config.h"

namespace kps::checkin {
namespace {

using common::Json;

TEST(PhoneNumber, NormalisesToTheNationalForm) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"+62 812-3456-7890", "081234567890"},
        {"0062 812 3456 7890", "081234567890"},
        {"812345678", "0812345678"},    // nine digits gain a leading 0
        {"6281234567", "06281234567"},  // "62" needs more than ten digits
        {"62812345", "62812345"},       // eight digits stay
        {"", ""},
        {"tel: (5)", "5"},
        {"0812-3456", "08123456"},
        {"١٢٣٤٥٦٧٨٩٠", ""},  // other scripts' digits are dropped
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_phone_number(c.in), c.out) << c.in;
}

TEST(PhoneNumber, ChoosesTheFirstUsableCandidate) {
    EXPECT_EQ(choose_phone_number("081234567", "081111222333", "0247654321"), "081111222333");
    EXPECT_EQ(choose_phone_number("0812 3456 7890 1234 5", "", ""), "0812345678901");
    EXPECT_EQ(choose_phone_number("", "62 812 3456 7890 123", ""), "0812345678901");
    // The third candidate is not cut.
    EXPECT_EQ(choose_phone_number("", "", "0812345678901234"), config::fallback_phone_number());
    EXPECT_EQ(choose_phone_number("123", "abc", "024 7654 321"), "0247654321");
    EXPECT_EQ(choose_phone_number("1", "2", "3"), config::fallback_phone_number());
}

TEST(ClassEntitlement, TakesTheTrimmedCodeText) {
    const std::string missing =
        "Hak kelas peserta terbaru tidak tersedia dari BPJS. Silakan menuju ke Loket Admisi.";
    const auto reply = [](Json kode) {
        return Json{{"response", {{"peserta", {{"hakKelas", {{"kode", std::move(kode)}}}}}}}};
    };
    EXPECT_EQ(extract_hak_kelas(reply(" 2 ")), "2");
    EXPECT_EQ(extract_hak_kelas(reply(2)).error(), missing);
    EXPECT_EQ(extract_hak_kelas(reply("  ")).error(), missing);
    EXPECT_EQ(extract_hak_kelas(Json{{"response", Json::array()}}).error(), missing);
    EXPECT_EQ(extract_hak_kelas(Json("teks")).error(), missing);
}

TEST(VisitRules, VisitTypeFromTheBookingAndTheControlLetter) {
    const struct {
        std::string_view booking, no_surat;
        std::int64_t type;
    } cases[] = {
        {"3 (Kontrol)", "", 3},
        {"3. Kontrol", "", 3},
        {"4 (Rujukan Antar RS)", "", 4},
        {"4. Rujukan Antar RS", "", 4},
        {"2", "", 2},
        {"Rujukan Internal", "", 2},
        {"kontrol", "", 1},  // case-sensitive
        {"1 (Rujukan FKTP)", "", 1},
        {"", "", 1},
        {"", "0301R0011225K000777", 3},
        {"", "0301R0011225X000777", 1},
        {"", "0999R0011225K000777", 1},
        {"4 (Rujukan Antar RS)", "0301R0011225K000777", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visit_type(c.booking, c.no_surat, "0301R001"), c.type)
            << c.booking << " / " << c.no_surat;
    }
}

TEST(VisitRules, QueueNumbersReadAsDecimal) {
    EXPECT_EQ(parse_decimal_i64("012"), 12);
    EXPECT_EQ(parse_decimal_i64("+5"), 5);
    EXPECT_EQ(parse_decimal_i64("-7"), -7);
    EXPECT_EQ(parse_decimal_i64("-9223372036854775808"), INT64_MIN);
    EXPECT_FALSE(parse_decimal_i64("9223372036854775808"));
    EXPECT_FALSE(parse_decimal_i64("12A"));
    EXPECT_FALSE(parse_decimal_i64(""));
    EXPECT_FALSE(parse_decimal_i64("+"));
    EXPECT_FALSE(parse_decimal_i64(" 1"));
    EXPECT_EQ(schedule_day_name(1), "SENIN");
    EXPECT_EQ(schedule_day_name(7), "AKHAD");
}

}  // namespace
}  // namespace kps::checkin
