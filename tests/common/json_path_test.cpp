#include "common/json_path.h"

#include <gtest/gtest.h>

namespace kps::common {
namespace {

const Json kPayload = Json::parse(R"({
  "no_rawat": "2026/01/05/000042",
  "noMR": 123,
  "norm": "000001",
  "empty": "",
  "nil": null,
  "flag": true,
  "big": 18446744073709551615,
  "frac": 2.5,
  "request": {"t_sep": {"noKartu": "0001234567890", "skdp": {"noSurat": "S1"}}},
  "list": [{"a": "x"}, "y"],
  "a/b": "slash",
  "m~n": "tilde"
})");

TEST(JsonPath, FindsMembersAndTreatsEverythingElseAsAbsent) {
    struct Case {
        std::string_view pointer;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"/no_rawat", "2026/01/05/000042"},
        {"/request/t_sep/noKartu", "0001234567890"},
        {"/request/t_sep/skdp/noSurat", "S1"},
        {"/list/0/a", "x"},
        {"/list/1", "y"},
        {"/a~1b", "slash"},
        {"/m~0n", "tilde"},
        {"/empty", ""},
        {"/noMR", std::nullopt},           // a number is not a text
        {"/nil", std::nullopt},            // null is not a text
        {"/request/t_sep", std::nullopt},  // an object is not a text
        {"/missing", std::nullopt},
        {"/request/missing/noKartu", std::nullopt},
        {"/no_rawat/deeper", std::nullopt},  // below a text
        {"/list/2", std::nullopt},           // past the end
        {"/list/01", std::nullopt},          // leading zero
        {"/list/-", std::nullopt},
        {"/list/x", std::nullopt},
        {"/list/99999999999999999999999", std::nullopt},
        {"no_rawat", std::nullopt},  // not a pointer
        {"/m~2n", std::nullopt},     // malformed escape
        {"/m~", std::nullopt},
        {"/", std::nullopt},  // the member named ""
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_at_path(kPayload, c.pointer), c.text) << c.pointer;
    }
    EXPECT_EQ(find_path(kPayload, ""), &kPayload);
    EXPECT_TRUE(has_path(kPayload, "/nil"));
    EXPECT_FALSE(has_path(Json("text"), "/a"));
    EXPECT_FALSE(has_path(Json(nullptr), "/a"));
}

TEST(JsonPath, NumbersAndBooleansOnlyOfTheirOwnType) {
    EXPECT_EQ(int_at_path(kPayload, "/noMR"), 123);
    EXPECT_EQ(int_at_path(kPayload, "/norm"), std::nullopt);
    EXPECT_EQ(int_at_path(kPayload, "/frac"), std::nullopt);
    EXPECT_EQ(int_at_path(kPayload, "/big"), std::nullopt) << "does not fit 64 signed bits";
    EXPECT_EQ(int_at_path(kPayload, "/flag"), std::nullopt);
    EXPECT_EQ(int_at_path(Json::parse("[-7]"), "/0"), -7);
    EXPECT_EQ(bool_at_path(kPayload, "/flag"), true);
    EXPECT_EQ(bool_at_path(kPayload, "/noMR"), std::nullopt);
}

TEST(JsonPath, FirstPresentPointerDecidesEvenWhenItIsNotAText) {
    // "/noMR" exists (a number): "/norm" is not consulted.
    EXPECT_EQ(first_text_or_empty(kPayload, {"/noMR", "/norm"}), "");
    EXPECT_EQ(first_text_or_empty(kPayload, {"/nope", "/norm", "/noMR"}), "000001");
    EXPECT_EQ(first_text_or_empty(kPayload, {"/nope", "/nada"}), "");
    EXPECT_EQ(first_present(kPayload, {"/nope", "/nil"}), find_path(kPayload, "/nil"));
    EXPECT_EQ(first_present(kPayload, {"/nope"}), nullptr);
    EXPECT_EQ(first_text_or_empty(Json::array(), {"/0"}), "");
}

}  // namespace
}  // namespace kps::common
