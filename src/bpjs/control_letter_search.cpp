#include "bpjs/control_letter_search.h"

#include "bpjs/sorted_json.h"
#include "common/log.h"
#include "config/app_config.h"
#include "db/db_pool.h"
#include "db/queries/sep.h"

namespace kps::bpjs {

std::expected<common::Json, std::string> search_surat_kontrol(std::string_view no_surat) {
    common::log_out("[VESTRA-BACKEND] Mencari Surat Kontrol No: {}", no_surat);
    const config::AppConfig config = config::load_app_config();
    auto pool = db::get_db_pool(config.database);
    if (!pool) return std::unexpected(pool.error());

    auto letter = db::get_surat_kontrol_local(*pool, no_surat);
    if (letter && *letter) {
        common::log_out("[VESTRA-BACKEND] ✅ Surat kontrol ditemukan di database lokal SIMRS");
        common::Json record;
        to_json(record, **letter);
        return *parse_sorted_json(common::dump_compact(record));
    }
    // A failed statement reads to the page as a letter not found; its cause is not shown.
    common::log_err("[VESTRA-BACKEND] ❌ Surat Kontrol {} tidak ditemukan", no_surat);
    return std::unexpected("Surat Kontrol tidak ditemukan di database SIMRS");
}

}  // namespace kps::bpjs
