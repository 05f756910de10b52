#include "db/queries/registrations.h"

#include <fmt/format.h>

#include <algorithm>

#include "db/row_reader.h"

namespace kps::db {
namespace {

// A day's visits are found by their number's date prefix ("2026/01/05/%"), a range of the
// primary key: the hospital schema has no index on tgl_registrasi, and a scan of every visit
// ever made would run under the day's numbering lock. Visit numbers carry the date they were
// registered for, so the day's highest number is the highest with that prefix, which is also
// the one a new number must not repeat.
constexpr std::string_view kLastVisitNumber =
    "SELECT IFNULL(MAX(CONVERT(RIGHT(no_rawat, 6), SIGNED)), 0) as last_num "
    "FROM reg_periksa WHERE no_rawat LIKE ?";

constexpr std::string_view kLastQueueNumber =
    "SELECT IFNULL(MAX(CONVERT(no_reg, SIGNED)), 0) as last_reg FROM reg_periksa "
    "WHERE no_rawat LIKE ? AND tgl_registrasi = ? AND kd_poli = ? AND kd_dokter = ?";

constexpr std::string_view kInsertVisit =
    "INSERT INTO reg_periksa (no_reg, no_rawat, tgl_registrasi, jam_reg, kd_dokter, "
    "no_rkm_medis, kd_poli, p_jawab, almt_pj, hubunganpj, biaya_reg, stts, stts_daftar, "
    "status_lanjut, kd_pj, umurdaftar, sttsumur, status_bayar, status_poli) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

constexpr std::string_view kOperationRecord =
    "SELECT 1 FROM operasi WHERE no_rawat = ? "
    "UNION SELECT 1 FROM laporan_operasi WHERE no_rawat = ? LIMIT 1";

// The single integer of a one-row aggregate; a value that cannot be read counts as 0.
std::expected<std::int64_t, DbError> last_number(Session& session, std::string_view sql,
                                                 std::span<const Param> params,
                                                 std::string_view column) {
    auto result = session.run(sql, params);
    if (!result) return std::unexpected(result.error());
    if (result->rows.empty()) return 0;
    return RowReader(*result, 0).int64(column);
}

// "2026/01/05/%" for "2026-01-05": the visit numbers of that day. The date comes from the
// kiosk's clock, so it holds no LIKE wildcard.
std::string day_pattern(std::string_view tgl_registrasi) {
    std::string pattern(tgl_registrasi);
    std::replace(pattern.begin(), pattern.end(), '-', '/');
    return pattern + "/%";
}

}  // namespace

std::expected<std::string, DbError> get_next_no_rawat(Session& session,
                                                      std::string_view tgl_registrasi) {
    const std::string pattern = day_pattern(tgl_registrasi);
    const Param params[] = {std::string_view(pattern)};
    auto last = last_number(session, kLastVisitNumber, params, "last_num");
    if (!last) return std::unexpected(last.error());
    return fmt::format("{}{:06}", pattern.substr(0, pattern.size() - 1), *last + 1);
}

std::expected<std::string, DbError> get_next_no_reg(Session& session,
                                                    std::string_view tgl_registrasi,
                                                    std::string_view kd_poli,
                                                    std::string_view kd_dokter) {
    const std::string pattern = day_pattern(tgl_registrasi);
    const Param params[] = {std::string_view(pattern), tgl_registrasi, kd_poli, kd_dokter};
    auto last = last_number(session, kLastQueueNumber, params, "last_reg");
    if (!last) return std::unexpected(last.error());
    return fmt::format("{:03}", *last + 1);
}

std::expected<void, DbError> insert_reg_periksa(Session& session, const RegPeriksaInsert& v) {
    const Param params[] = {
        std::string_view(v.no_reg),
        std::string_view(v.no_rawat),
        std::string_view(v.tgl_registrasi),
        std::string_view(v.jam_reg),
        std::string_view(v.kd_dokter),
        std::string_view(v.no_rkm_medis),
        std::string_view(v.kd_poli),
        std::string_view(v.p_jawab),
        std::string_view(v.almt_pj),
        std::string_view(v.hubunganpj),
        v.biaya_reg,
        std::string_view(v.stts),
        std::string_view(v.stts_daftar),
        std::string_view(v.status_lanjut),
        std::string_view(v.kd_pj),
        v.umurdaftar,
        std::string_view(v.sttsumur),
        std::string_view(v.status_bayar),
        std::string_view(v.status_poli),
    };
    auto result = session.run(kInsertVisit, params);
    if (!result) return std::unexpected(result.error());
    return {};
}

bool has_operasi_record(const DbPool& pool, std::string_view no_rawat) {
    if (no_rawat.empty()) return false;
    const Param params[] = {no_rawat, no_rawat};
    auto result = pool->execute(kOperationRecord, params);
    return result && !result->rows.empty();
}

}  // namespace kps::db
