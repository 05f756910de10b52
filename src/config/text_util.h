// Small text helpers of the configuration subsystem.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/unicode_trim.h"

namespace kps::config {

using common::trim_unicode;

// nullopt when `bytes` is valid UTF-8, else a description of the first fault, e.g.
// "invalid utf-8 sequence of 1 bytes from index 3".
std::optional<std::string> utf8_fault(std::string_view bytes);

}  // namespace kps::config
