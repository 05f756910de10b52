// How the JSON readers name a value they did not expect, worded as serde-style readers do,
// e.g. "invalid type: string \"true\", expected a boolean".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/json.h"

namespace kps::common {

// "null", "boolean `true`", "integer `5`", "floating point `3306.0`", "string \"x\"",
// "sequence", "map". For a secret value the value itself is left out ("integer").
std::string phrase_null();
std::string phrase_bool(bool value, bool secret);
std::string phrase_unsigned(std::uint64_t value, bool secret);
std::string phrase_signed(std::int64_t value, bool secret);
std::string phrase_float(double value, bool secret);
std::string phrase_string(std::string_view value, bool secret);
std::string phrase_of(const Json& value, bool secret = false);

// "invalid type: <found>, expected <expected>".
std::string invalid_type(std::string_view found, std::string_view expected);

}  // namespace kps::common
