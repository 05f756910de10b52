// The process-wide database pool: created on first use, reused while the database settings
// stay the same, replaced when a call arrives with other settings.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "config/app_config.h"
#include "db/connection_pool.h"

namespace kps::db {

// A handle to one pool; copies share it, and it stays usable after the cache has moved on.
using DbPool = std::shared_ptr<ConnectionPool>;

// "mysql://user:password@host:port/database" with user and password percent-encoded as
// RFC 3986 userinfo: the cache key of a pool.
std::string connection_address(const ConnectParams& params);

// The cached pool for these settings, or a new one that then replaces the cached one. A
// failed creation leaves the cache as it was and returns
// "Gagal terhubung ke database MySQL: {client's description}".
std::expected<DbPool, std::string> get_cached_pool(const ConnectParams& params);

// The pool for the database settings of a configuration (or settings under test): see
// get_cached_pool.
std::expected<DbPool, std::string> get_db_pool(const config::DatabaseConfig& config);

// Runs "SELECT 1" on a connection of the pool; fails with "Koneksi database gagal: {cause}".
std::expected<void, std::string> test_db_query(const DbPool& pool);

}  // namespace kps::db
