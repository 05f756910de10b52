// The nesting bound of every reader of outside JSON: deep values are refused, not crashed on.
#include <gtest/gtest.h>

#include <string>

#include "common/json.h"
#include "deep_json.h"

namespace kps::common {
namespace {

std::string brackets(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// {"a":{"a":...{}...}} with `depth` objects.
std::string objects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 1; i < depth; ++i) text += "{\"a\":";
    return text + "{}" + std::string(depth - 1, '}');
}

using kps::testing::nested_arrays;

TEST(JsonDepth, TextsAtTheBoundAreReadAndDeeperOnesRefused) {
    struct Case {
        std::string label;
        std::string text;
        bool too_deep;
    };
    const std::string deepest = brackets(kMaxJsonDepth);
    const std::vector<Case> cases = {
        {"at the bound", deepest, false},
        {"one deeper", brackets(kMaxJsonDepth + 1), true},
        {"objects at the bound", objects(kMaxJsonDepth), false},
        {"objects one deeper", objects(kMaxJsonDepth + 1), true},
        {"mixed one deeper", "{\"a\":" + brackets(kMaxJsonDepth) + "}", true},
        {"60000 deep with a key after it", "{\"payload\":" + brackets(60000) + ",\"after\":1}",
         true},
        {"brackets inside a string", "{\"s\":\"" + std::string(1000, '[') + "\"}", false},
        {"escaped quote keeps the string open", "{\"s\":\"\\\"" + std::string(1000, '{') + "\"}",
         false},
        {"siblings do not add up",
         "[" + std::string(300, ' ') + brackets(200) + "," + brackets(200) + "]", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text_nests_too_deep(c.text), c.too_deep) << c.label;
        if (c.too_deep) {
            const auto read = read_json(c.text);
            ASSERT_FALSE(read) << c.label;
            EXPECT_EQ(read.error(), "nesting deeper than 256 levels") << c.label;
            EXPECT_FALSE(parse_json(c.text).has_value()) << c.label;
        }
    }
    const auto read = read_json(deepest);
    ASSERT_TRUE(read) << read.error();
    EXPECT_FALSE(nests_too_deep(*read));
    const auto cut = read_json("{\"a\":");
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error(), "not JSON");
}

TEST(JsonDepth, BuiltValuesAreMeasuredWithoutRecursion) {
    EXPECT_FALSE(nests_too_deep(Json("text")));
    EXPECT_FALSE(nests_too_deep(nested_arrays(kMaxJsonDepth)));
    EXPECT_TRUE(nests_too_deep(nested_arrays(kMaxJsonDepth + 1)));
    // Far beyond any stack a recursive walk would have.
    EXPECT_TRUE(nests_too_deep(Json{{"ok", 1}, {"deep", nested_arrays(200000)}}));
    Json wide = Json::object();
    for (int i = 0; i < 1000; ++i) wide[std::to_string(i)] = nested_arrays(kMaxJsonDepth - 1);
    EXPECT_FALSE(nests_too_deep(wide));
}

}  // namespace
}  // namespace kps::common
