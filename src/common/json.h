// JSON values of the whole system: objects keep the order in which keys were written, so
// records serialise with their fields in the documented order.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace kps::common {

using Json = nlohmann::ordered_json;

// Parses text without throwing; nullopt when it is not JSON.
std::optional<Json> parse_json(std::string_view text);

// Compact text of a value; invalid UTF-8 is replaced rather than thrown on.
std::string dump_compact(const Json& value);

// The string at `key` of an object, or nullopt when absent or not a string.
std::optional<std::string> string_at(const Json& object, std::string_view key);

}  // namespace kps::common
