#include "db/queries/patient_sep.h"

#include "db/row_reader.h"

namespace kps::db {
namespace {

constexpr std::string_view kPatientSepOfVisit =
    "SELECT s.no_rawat, s.no_sep FROM bridging_sep s JOIN reg_periksa r ON r.no_rawat = "
    "s.no_rawat WHERE s.no_rawat = ? AND s.no_kartu = ? AND s.nomr = ? AND r.no_rkm_medis = ? "
    "AND NOT (r.stts <=> 'Batal') AND TRIM(s.no_sep) <> '' ORDER BY s.no_sep LIMIT 1";

constexpr std::string_view kPatientSepsOfVisitsOfDay =
    "SELECT r.no_rawat, s.no_sep FROM reg_periksa r JOIN bridging_sep s ON s.no_rawat = "
    "r.no_rawat WHERE r.no_rkm_medis = ? AND r.tgl_registrasi = ? AND r.kd_dokter = ? AND "
    "r.kd_poli = ? AND NOT (r.stts <=> 'Batal') AND s.no_kartu = ? AND s.nomr = ? AND "
    "TRIM(s.no_sep) <> '' ORDER BY r.no_rawat, s.no_sep";

std::vector<VisitSep> visit_seps(const ResultSet& result) {
    std::vector<VisitSep> seps;
    for (std::size_t i = 0; i < result.rows.size(); ++i) {
        const RowReader row(result, i);
        seps.push_back({.no_rawat = row.text("no_rawat"), .no_sep = row.text("no_sep")});
    }
    return seps;
}

}  // namespace

std::expected<std::optional<VisitSep>, DbError> find_patient_sep_of_visit(Session& session,
                                                                          std::string_view no_rawat,
                                                                          const SepOwner& owner) {
    const Param params[] = {no_rawat, owner.no_kartu, owner.no_rkm_medis, owner.no_rkm_medis};
    auto result = session.run(kPatientSepOfVisit, params);
    if (!result) return std::unexpected(result.error());
    std::vector<VisitSep> seps = visit_seps(*result);
    if (seps.empty()) return std::nullopt;
    return std::move(seps.front());
}

std::expected<std::vector<VisitSep>, DbError> find_patient_seps_of_visits_of_day(
    Session& session, const SepOwner& owner, std::string_view tgl_registrasi,
    std::string_view kd_dokter, std::string_view kd_poli) {
    const Param params[] = {owner.no_rkm_medis, tgl_registrasi,    kd_dokter, kd_poli,
                            owner.no_kartu,     owner.no_rkm_medis};
    auto result = session.run(kPatientSepsOfVisitsOfDay, params);
    if (!result) return std::unexpected(result.error());
    return visit_seps(*result);
}

}  // namespace kps::db
