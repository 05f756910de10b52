#include "checkin/hospital_provider.h"

#include "config/app_config.h"
#include "db/row_reader.h"

namespace kps::checkin {

std::string hospital_provider_code(const db::DbPool& pool) {
    auto result = pool->execute("SELECT kode_ppk FROM setting LIMIT 1", {});
    if (result && !result->rows.empty()) {
        if (auto code = db::RowReader(*result, 0).optional_text("kode_ppk")) return *code;
    }
    return config::fallback_kode_ppk();
}

}  // namespace kps::checkin
