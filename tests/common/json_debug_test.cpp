#include "common/json_debug.h"

#include <gtest/gtest.h>

namespace kps::common {
namespace {

TEST(JsonDebug, EveryKindIsNamed) {
    struct Case {
        Json value;
        std::string_view expected;
    };
    const Case cases[] = {
        {Json(nullptr), "Null"},
        {Json(true), "Bool(true)"},
        {Json(false), "Bool(false)"},
        {Json(200), "Number(200)"},
        {Json(-3), "Number(-3)"},
        {Json(18446744073709551615ULL), "Number(18446744073709551615)"},
        {Json(2.5), "Number(2.5)"},
        {Json("208"), "String(\"208\")"},
        {Json::array(), "Array []"},
        {Json::object(), "Object {}"},
        {Json::parse(R"([1, "a", null, [true]])"),
         "Array [Number(1), String(\"a\"), Null, Array [Bool(true)]]"},
        {Json::parse(R"({"metadata": {"message": "Ok", "code": 200}, "response": "x"})"),
         "Object {\"metadata\": Object {\"code\": Number(200), \"message\": String(\"Ok\")}, "
         "\"response\": String(\"x\")}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(debug_notation(c.value), c.expected) << c.value.dump();
    }
}

TEST(JsonDebug, MembersInByteOrderOfTheirKeys) {
    Json built = Json::object();
    built["b"] = 1;
    built["B"] = 2;
    built["a"] = 3;
    EXPECT_EQ(debug_notation(built),
              "Object {\"B\": Number(2), \"a\": Number(3), \"b\": Number(1)}");
}

TEST(JsonDebug, QuotesBackslashesAndControlCharactersAreEscaped) {
    const Json text = std::string("say \"hi\"\\ \n\r\t\x01\x7f") + '\0' + "\xc2\x85 é 'q'";
    EXPECT_EQ(debug_notation(text),
              "String(\"say \\\"hi\\\"\\\\ \\n\\r\\t\\u{1}\\u{7f}\\0\\u{85} é 'q'\")");
    Json keyed = Json::object();
    keyed["k\"ey"] = "v";
    EXPECT_EQ(debug_notation(keyed), "Object {\"k\\\"ey\": String(\"v\")}");
}

}  // namespace
}  // namespace kps::common
