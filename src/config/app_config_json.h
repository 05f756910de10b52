// The JSON form of AppConfig: the reader of configuration text (error texts with the line and
// column of the first fault in text order), the reader of an already parsed value, and the
// pretty (file) and compact (reply) writers.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "common/json.h"
#include "config/app_config.h"

namespace kps::config {

// Reads JSON text holding an AppConfig in object or array form. The error text is that of the
// first fault in text order, followed by " at line L column C".
std::expected<AppConfig, std::string> parse_app_config_text(std::string_view text);

// Reads JSON text of any shape (the update manifest) by the same rules, with the same error
// texts: one value and nothing after it but blanks, nesting at most 127 deep, no byte-order
// mark.
std::expected<common::Json, std::string> parse_json_text(std::string_view text);

// Reads an already parsed value; error texts carry no position. Members of an object are
// taken in ascending byte order of their keys.
std::expected<AppConfig, std::string> parse_app_config_value(const common::Json& value);
// The same for a section received by itself as a command argument.
std::expected<DatabaseConfig, std::string> parse_database_config_value(const common::Json& value);
std::expected<BiometricConfig, std::string> parse_biometric_config_value(const common::Json& value);

// Indented text, as enciphered into config.enc.
std::string serialize_app_config_pretty(const AppConfig& config);
// Text without blanks, as the settings commands reply.
std::string serialize_app_config_compact(const AppConfig& config);

}  // namespace kps::config
