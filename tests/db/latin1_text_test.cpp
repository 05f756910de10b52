// Which texts the hospital's Latin-1 tables can be asked about: our judgement against the
// server's own, which refuses a statement comparing a Latin-1 column with a text it cannot
// convert.
#include "db/latin1_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/queries/coded_rows.h"
#include "test_database.h"

namespace kps::db {
namespace {

using testing::TestDatabase;

TEST(Latin1Text, AgreesWithTheServer) {
    TestDatabase database;
    const DbPool pool = database.pool();
    struct Case {
        std::string text;
        bool held;
    };
    const std::vector<Case> cases = {
        {"000311", true},
        {"", true},
        {"\u00C0NA \u00FF", true},                     // accented letters of ISO-8859-1
        {"\u20AC \u201Cx\u201D \u2122 \u0178", true},  // Windows-1252's additions
        {"\u0081\u008D\u008F\u0090\u009D", true},  // bytes 1252 leaves free stand for themselves
        {"\u0080", false},
        {"\u009F", false},
        {"\u0100", false},
        {"D002\u0301", false},  // a combining accent
        {"\u4E2D\u6587", false},
        {"\U0001F600", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(latin1_can_hold(c.text), c.held) << c.text;
        const Param params[] = {std::string_view(c.text)};
        const auto asked =
            pool->execute("SELECT COUNT(*) AS n FROM pasien WHERE no_rkm_medis = ?", params);
        EXPECT_EQ(asked.has_value(), c.held)
            << c.text << ": " << (asked ? std::string("answered") : asked.error());
    }
    // Malformed UTF-8 (a lone continuation byte, a cut sequence, an overlong '/', a surrogate)
    // is no text the tables hold either.
    for (const std::string bad : {"\x80", "A\xC3", "\xC0\xAF", "\xED\xA0\x80"}) {
        EXPECT_FALSE(latin1_can_hold(bad));
    }
}

// A doctor or clinic is found by any spelling the database's comparison equates, and comes
// back with the code as stored.
TEST(CodedRows, GiveTheStoredCode) {
    TestDatabase database;
    const DbPool pool = database.pool();
    struct Case {
        std::string sent;
        bool doctor;
        std::optional<std::string> stored;
    };
    const std::vector<Case> cases = {
        {"D002", true, "D002"},
        {"d002", true, "D002"},
        {"D002 ", true, "D002"},
        {"D00\u0131", true, std::nullopt},  // a dotless i cannot be stored: no statement
        {"ana", false, "ANA"},
        {"\u00C0NA", false, "ANA"},
        {"ZZZ", false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found =
            c.doctor ? find_doctor_by_code(pool, c.sent) : find_clinic_by_code(pool, c.sent);
        ASSERT_TRUE(found) << c.sent << ": " << found.error();
        EXPECT_EQ(*found ? std::optional((*found)->code) : std::nullopt, c.stored) << c.sent;
    }
    const auto named = find_doctor_by_code(pool, "d001");
    ASSERT_TRUE(named && *named);
    EXPECT_EQ((*named)->name, "dr. Andi, Sp.PD");
}

}  // namespace
}  // namespace kps::db
