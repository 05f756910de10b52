#include "db/queries/registrations.h"

#include <fmt/format.h>

#include <algorithm>

#include "db/row_reader.h"

namespace kps::db {
namespace {

constexpr std::string_view kLastVisitNumber =
    "SELECT IFNULL(MAX(CONVERT(RIGHT(no_rawat, 6), SIGNED)), 0) as last_num "
    "FROM reg_periksa WHERE tgl_registrasi = ?";

constexpr std::string_view kLastQueueNumber =
    "SELECT IFNULL(MAX(CONVERT(no_reg, SIGNED)), 0) as last_reg FROM reg_periksa "
    "WHERE tgl_registrasi = ? AND kd_poli = ? AND kd_dokter = ?";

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

// Runs one of the session functions on a connection borrowed for it, with the client's text
// as the error.
template <typename Body>
auto on_borrowed(const DbPool& pool, Body body)
    -> std::expected<typename std::invoke_result_t<Body, Session&>::value_type, std::string> {
    auto session = Session::borrow(pool);
    if (!session) return std::unexpected(session.error().message);
    auto result = body(*session);
    if (!result) return std::unexpected(result.error().message);
    return std::move(*result);
}

}  // namespace

std::expected<std::string, DbError> get_next_no_rawat(Session& session,
                                                      std::string_view tgl_registrasi) {
    const Param params[] = {tgl_registrasi};
    auto last = last_number(session, kLastVisitNumber, params, "last_num");
    if (!last) return std::unexpected(last.error());
    std::string prefix(tgl_registrasi);
    std::replace(prefix.begin(), prefix.end(), '-', '/');
    return fmt::format("{}/{:06}", prefix, *last + 1);
}

std::expected<std::string, DbError> get_next_no_reg(Session& session,
                                                    std::string_view tgl_registrasi,
                                                    std::string_view kd_poli,
                                                    std::string_view kd_dokter) {
    const Param params[] = {tgl_registrasi, kd_poli, kd_dokter};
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

std::expected<std::string, std::string> get_next_no_rawat(const DbPool& pool,
                                                          std::string_view tgl_registrasi) {
    return on_borrowed(pool,
                       [&](Session& session) { return get_next_no_rawat(session, tgl_registrasi); });
}

std::expected<std::string, std::string> get_next_no_reg(const DbPool& pool,
                                                        std::string_view tgl_registrasi,
                                                        std::string_view kd_poli,
                                                        std::string_view kd_dokter) {
    return on_borrowed(pool, [&](Session& session) {
        return get_next_no_reg(session, tgl_registrasi, kd_poli, kd_dokter);
    });
}

std::expected<std::string, std::string> insert_reg_periksa(const DbPool& pool,
                                                           const RegPeriksaInsert& v) {
    auto session = Session::borrow(pool);
    if (!session) return std::unexpected("Gagal menyimpan reg_periksa: " + session.error().message);
    auto inserted = insert_reg_periksa(*session, v);
    if (!inserted) return std::unexpected("Gagal menyimpan reg_periksa: " + inserted.error().message);
    return v.no_rawat;
}

bool has_operasi_record(const DbPool& pool, std::string_view no_rawat) {
    if (no_rawat.empty()) return false;
    const Param params[] = {no_rawat, no_rawat};
    auto result = pool->execute(kOperationRecord, params);
    return result && !result->rows.empty();
}

}  // namespace kps::db
