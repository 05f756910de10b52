#include "db/queries/participant_card.h"

#include <array>
#include <span>

#include "db/row_reader.h"

namespace kps::db {
namespace {

constexpr std::string_view kByIdentifier =
    "SELECT no_peserta FROM pasien WHERE no_peserta = ? OR no_rkm_medis = ? OR no_rkm_medis = "
    "LPAD(?, 6, '0') OR no_ktp = ? LIMIT 1";

constexpr std::string_view kByNoRawat =
    "SELECT p.no_peserta FROM reg_periksa rp INNER JOIN pasien p ON rp.no_rkm_medis = "
    "p.no_rkm_medis WHERE rp.no_rawat = ? LIMIT 1";

std::expected<std::optional<std::string>, std::string> first_no_peserta(
    const DbPool& pool, std::string_view sql, std::span<const Param> params) {
    auto result = pool->execute(sql, params);
    if (!result) return std::unexpected(result.error());
    if (result->rows.empty()) return std::nullopt;
    return RowReader(*result, 0).optional_text("no_peserta");
}

}  // namespace

std::expected<std::optional<std::string>, std::string> find_no_peserta_by_identifier(
    const DbPool& pool, std::string_view identifier) {
    const std::array<Param, 4> params = {identifier, identifier, identifier, identifier};
    return first_no_peserta(pool, kByIdentifier, params);
}

std::expected<std::optional<std::string>, std::string> find_no_peserta_by_no_rawat(
    const DbPool& pool, std::string_view no_rawat) {
    const std::array<Param, 1> params = {no_rawat};
    return first_no_peserta(pool, kByNoRawat, params);
}

}  // namespace kps::db
