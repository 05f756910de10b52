#include "db/queries/coded_rows.h"

#include "db/latin1_text.h"
#include "db/row_reader.h"

namespace kps::db {
namespace {

constexpr std::string_view kDoctor =
    "SELECT kd_dokter, nm_dokter FROM dokter WHERE kd_dokter = ? LIMIT 1";
constexpr std::string_view kClinic =
    "SELECT kd_poli, nm_poli FROM poliklinik WHERE kd_poli = ? LIMIT 1";

std::expected<std::optional<CodedRow>, std::string> find_coded(const DbPool& pool,
                                                               std::string_view sql,
                                                               std::string_view code_column,
                                                               std::string_view name_column,
                                                               std::string_view code) {
    if (!latin1_can_hold(code)) return std::nullopt;
    const Param params[] = {code};
    auto result = pool->execute(sql, params);
    if (!result) return std::unexpected(result.error());
    if (result->rows.empty()) return std::nullopt;
    const RowReader row(*result, 0);
    return CodedRow{.code = row.text(code_column), .name = row.optional_text(name_column)};
}

}  // namespace

std::expected<std::optional<CodedRow>, std::string> find_doctor_by_code(const DbPool& pool,
                                                                        std::string_view code) {
    return find_coded(pool, kDoctor, "kd_dokter", "nm_dokter", code);
}

std::expected<std::optional<CodedRow>, std::string> find_clinic_by_code(const DbPool& pool,
                                                                        std::string_view code) {
    return find_coded(pool, kClinic, "kd_poli", "nm_poli", code);
}

}  // namespace kps::db
