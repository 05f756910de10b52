#include "db/queries/visit_of_day.h"

#include "db/row_reader.h"

namespace kps::db {
namespace {

// A visit cancelled at the desk ('Batal') no longer stands for the patient's visit.
constexpr std::string_view kVisitOfDay =
    "SELECT no_rawat, no_reg, jam_reg FROM reg_periksa WHERE no_rkm_medis = ? AND "
    "tgl_registrasi = ? AND kd_dokter = ? AND kd_poli = ? AND stts <> 'Batal' "
    "ORDER BY no_rawat LIMIT 1";

}  // namespace

std::expected<std::optional<VisitNumbers>, DbError> find_visit_of_day(
    Session& session, std::string_view no_rkm_medis, std::string_view tgl_registrasi,
    std::string_view kd_dokter, std::string_view kd_poli) {
    const Param params[] = {no_rkm_medis, tgl_registrasi, kd_dokter, kd_poli};
    auto result = session.run(kVisitOfDay, params);
    if (!result) return std::unexpected(result.error());
    if (result->rows.empty()) return std::nullopt;
    const RowReader row(*result, 0);
    return VisitNumbers{.no_rawat = row.text("no_rawat"),
                        .no_reg = row.text("no_reg"),
                        .jam_reg = row.time("jam_reg")};
}

}  // namespace kps::db
