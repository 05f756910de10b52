// Reading members of a JSON payload by JSON pointer ("/request/t_sep/noKartu") without ever
// throwing: a malformed pointer, a missing member, an array index past the end or a value of
// another type than the one asked for all read as "absent". Payloads come from the page and
// from the insurer, so no shape is taken for granted.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace kps::common {

// The value at `pointer` (RFC 6901: "" is the whole value, "~1" stands for "/" and "~0" for
// "~" in a key, array elements by decimal index); nullptr when there is none.
const Json* find_path(const Json& root, std::string_view pointer);

// Whether a value exists at `pointer`, whatever its type (null included).
bool has_path(const Json& root, std::string_view pointer);

// The text at `pointer`; absent when missing or not a JSON string.
std::optional<std::string> text_at_path(const Json& root, std::string_view pointer);

// The whole number at `pointer` when it is a JSON integer that fits 64 signed bits; absent
// otherwise (a fraction, a text of digits, a boolean).
std::optional<std::int64_t> int_at_path(const Json& root, std::string_view pointer);

// The boolean at `pointer`; absent when missing or not true/false.
std::optional<bool> bool_at_path(const Json& root, std::string_view pointer);

// The value of the first of `pointers` that exists, whatever its type; nullptr when none
// exists. A later pointer is consulted only when the earlier ones are missing, not when an
// earlier one holds a value of an unexpected type.
const Json* first_present(const Json& root, std::initializer_list<std::string_view> pointers);

// The text of the first of `pointers` that exists: its string, or the empty text when that
// value is not a string or none of them exists.
std::string first_text_or_empty(const Json& root, std::initializer_list<std::string_view> pointers);

}  // namespace kps::common
