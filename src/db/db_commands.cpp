#include "db/db_commands.h"

#include "common/log.h"
#include "db/db_pool.h"

namespace kps::db {

std::expected<bool, std::string> test_db_connection(const config::DatabaseConfig& config) {
    common::log_out("[VESTRA-BACKEND] Menguji koneksi database ke {}:{}...", config.host,
                    config.port);
    auto pool = get_db_pool(config);
    if (!pool) {
        common::log_err("[VESTRA-BACKEND] ❌ Gagal pool connect database: {}", pool.error());
        return std::unexpected(pool.error());
    }
    auto checked = test_db_query(*pool);
    if (!checked) {
        common::log_err("[VESTRA-BACKEND] ❌ Gagal check query database: {}", checked.error());
        return std::unexpected(checked.error());
    }
    common::log_out("[VESTRA-BACKEND] ✅ Koneksi database BERHASIL!");
    return true;
}

std::expected<std::vector<PoliklinikRow>, std::string> get_poliklinik_list_cmd() {
    const config::AppConfig config = config::load_app_config();
    auto pool = get_db_pool(config.database);
    if (!pool) return std::unexpected(pool.error());
    return get_poliklinik_list(*pool);
}

}  // namespace kps::db
