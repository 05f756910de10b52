// JSON values of the whole system: objects keep the order in which keys were written, so
// records serialise with their fields in the documented order.
#pragma once

#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace kps::common {

using Json = nlohmann::ordered_json;

// The deepest nesting of arrays and objects taken from outside (the page, the command line,
// the insurer, the queue server). Nothing they send comes near it; the JSON library copies,
// compares and writes values recursively, so a much deeper value would exhaust the stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

// The description of a value nested deeper than kMaxJsonDepth.
std::string too_deep_text();

// Whether the text opens arrays and objects deeper than kMaxJsonDepth; a scan that builds
// nothing (the text need not be valid JSON).
bool text_nests_too_deep(std::string_view text);

// Whether the value nests deeper than kMaxJsonDepth; walked without recursion.
bool nests_too_deep(const Json& value);

// Parses text without throwing; nullopt when it is not JSON or nests too deep.
std::optional<Json> parse_json(std::string_view text);

// The same with the reason: "not JSON", or too_deep_text().
std::expected<Json, std::string> read_json(std::string_view text);

// Compact text of a value; invalid UTF-8 is replaced rather than thrown on.
std::string dump_compact(const Json& value);

// The string at `key` of an object, or nullopt when absent or not a string.
std::optional<std::string> string_at(const Json& object, std::string_view key);

}  // namespace kps::common
