// The hospital's active clinics.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "common/json.h"
#include "db/db_pool.h"
#include "db/row_reader.h"

namespace kps::db {

struct PoliklinikRow {
    std::string kd_poli;
    std::string nm_poli;
};

PoliklinikRow read_poliklinik_row(const RowReader& row);
void to_json(common::Json& json, const PoliklinikRow& row);

// Active clinics by name; fails with "Gagal memuat data poliklinik: {cause}".
std::expected<std::vector<PoliklinikRow>, std::string> get_poliklinik_list(const DbPool& pool);

}  // namespace kps::db
