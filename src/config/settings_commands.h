// Bodies of the settings commands: reading, saving and importing the configuration, the
// configured test and the factory reset. Each logs its own start line.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "config/app_config.h"

namespace kps::config {

// get_app_config: the stored configuration, or the built-in defaults.
AppConfig get_app_config();

// save_app_config: stores the configuration the page sends.
std::expected<void, std::string> save_app_config(const AppConfig& config);

// import_config_json_cmd: reads a configuration file's text and stores it; replies the
// configuration as read (blank insurer bases stay blank in the reply).
std::expected<AppConfig, std::string> import_config_json(std::string_view json_content);

// check_app_configured: whether the database and the insurer have been set up.
bool check_app_configured();

}  // namespace kps::config
