// The insurer's replies and the request bodies sent to it are generic JSON values whose
// object members stand in ascending byte order of their keys, whatever order they arrived or
// were built in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace kps::bpjs {

using common::Json;

// Parses text into a value whose objects are ordered by key; nullopt when it is not JSON or
// nests deeper than common::kMaxJsonDepth.
std::optional<Json> parse_sorted_json(std::string_view text);

// The compact text of `value` with every object's members in key order.
std::string dump_sorted(const Json& value);

}  // namespace kps::bpjs
