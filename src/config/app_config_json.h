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

// Indented text, as enciphered into config.enc.
std::string serialize_app_config_pretty(const AppConfig& config);
// Text without blanks, as the settings commands reply.
std::string serialize_app_config_compact(const AppConfig& config);

}  // namespace kps::config
