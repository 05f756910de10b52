// The configuration file store: the folder KerovanaSulvakiSEP under the application-data
// folder, its enciphered config.enc, the automatic import of a technician's plain config.json,
// the move of an older configuration into the folder, and the factory reset. Nothing is
// cached: every call looks at the disk again. load_app_config() is declared in app_config.h.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "config/app_config.h"

namespace kps::config {

// APPDATA when set; else XDG_CONFIG_HOME; else ~/.config. nullopt when none is known.
std::optional<std::filesystem::path> application_data_folder();

// Finds, prepares and feeds the configuration folder (technician import, move of an older
// configuration). Never fails.
std::filesystem::path resolve_config_dir();

// Stores the configuration (blank insurer bases filled in the stored copy) as config.enc,
// replacing the file atomically; fails with "Gagal menyimpan config.enc: …".
std::expected<void, std::string> write_config_enc(const AppConfig& config);

// Deletes the stored configuration files; always succeeds.
void reset_factory_settings();

// Replaces insurer base addresses that are blank after trimming by their defaults.
void fill_blank_base_urls(AppConfig& config);

}  // namespace kps::config
