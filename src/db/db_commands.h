// The settings screen's database commands: the connection test of settings that need not be
// saved, and the clinic list of the stored settings.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "db/queries/poliklinik.h"

namespace kps::db {

// True when a pool for `config` hands out a connection that answers "SELECT 1"; never false.
std::expected<bool, std::string> test_db_connection(const config::DatabaseConfig& config);

// The active clinics of the stored configuration's database, by name.
std::expected<std::vector<PoliklinikRow>, std::string> get_poliklinik_list_cmd();

}  // namespace kps::db
