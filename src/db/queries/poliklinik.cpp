#include "db/queries/poliklinik.h"

namespace kps::db {
namespace {

constexpr std::string_view kActiveClinics =
    "SELECT kd_poli, nm_poli FROM poliklinik WHERE status = '1' ORDER BY nm_poli ASC";

}  // namespace

PoliklinikRow read_poliklinik_row(const RowReader& row) {
    return PoliklinikRow{.kd_poli = row.text("kd_poli"), .nm_poli = row.text("nm_poli")};
}

void to_json(common::Json& json, const PoliklinikRow& row) {
    json = common::Json::object();
    json["kd_poli"] = row.kd_poli;
    json["nm_poli"] = row.nm_poli;
}

std::expected<std::vector<PoliklinikRow>, std::string> get_poliklinik_list(const DbPool& pool) {
    auto result = pool->execute(kActiveClinics);
    if (!result) return std::unexpected("Gagal memuat data poliklinik: " + result.error());
    std::vector<PoliklinikRow> clinics;
    clinics.reserve(result->rows.size());
    for (std::size_t i = 0; i < result->rows.size(); ++i) {
        clinics.push_back(read_poliklinik_row(RowReader(*result, i)));
    }
    return clinics;
}

}  // namespace kps::db
