// The diagnostic notation in which some log lines show a JSON value: every value is preceded
// by its kind, e.g. Object {"code": Number(200), "ok": Bool(true), "msg": String("a \"b\"")}.
//   object  Object {"key": value, ...}   members in ascending byte order of their keys
//   array   Array [value, ...]
//   text    String("...")                quotes, backslashes and control characters escaped
//   number  Number(...)
//   boolean Bool(true) / Bool(false)
//   null    Null
// Which log lines use it, and which use compact JSON, is fixed per line.
#pragma once

#include <string>
#include <string_view>

#include "common/json.h"

namespace kps::common {

std::string debug_notation(const Json& value);

// `text` in double quotes with quotes, backslashes and control characters escaped the same
// way: \" \\ \n \r \t \0, others as \u{1b}.
std::string debug_quoted(std::string_view text);

}  // namespace kps::common
