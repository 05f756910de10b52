#include "db/queries/visit_of_day.h"

#include "db/row_reader.h"

namespace kps::db {
namespace {

// A visit cancelled at the desk ('Batal') no longer stands for the patient's visit; one
// without a status (NULL) is not cancelled.
constexpr std::string_view kVisitOfDay =
    "SELECT no_rawat, no_reg, jam_reg FROM reg_periksa WHERE no_rkm_medis = ? AND "
    "tgl_registrasi = ? AND kd_dokter = ? AND kd_poli = ? AND NOT (stts <=> 'Batal') "
    "ORDER BY no_rawat LIMIT 1";

constexpr std::string_view kSepsOfVisitsOfDay =
    "SELECT r.no_rawat, s.no_sep FROM reg_periksa r JOIN bridging_sep s ON s.no_rawat = "
    "r.no_rawat WHERE r.no_rkm_medis = ? AND r.tgl_registrasi = ? AND r.kd_dokter = ? AND "
    "r.kd_poli = ? AND TRIM(s.no_sep) <> '' ORDER BY r.no_rawat, s.no_sep";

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

std::expected<std::vector<VisitSep>, DbError> find_seps_of_visits_of_day(
    Session& session, std::string_view no_rkm_medis, std::string_view tgl_registrasi,
    std::string_view kd_dokter, std::string_view kd_poli) {
    const Param params[] = {no_rkm_medis, tgl_registrasi, kd_dokter, kd_poli};
    auto result = session.run(kSepsOfVisitsOfDay, params);
    if (!result) return std::unexpected(result.error());
    std::vector<VisitSep> seps;
    for (std::size_t i = 0; i < result->rows.size(); ++i) {
        const RowReader row(*result, i);
        seps.push_back({.no_rawat = row.text("no_rawat"), .no_sep = row.text("no_sep")});
    }
    return seps;
}

}  // namespace kps::db
