#include "checkin/checkin_names.h"

#include "db/row_reader.h"

namespace kps::checkin {
namespace {

constexpr std::string_view kDoctorName = "SELECT nm_dokter FROM dokter WHERE kd_dokter = ? LIMIT 1";
constexpr std::string_view kClinicName = "SELECT nm_poli FROM poliklinik WHERE kd_poli = ? LIMIT 1";

std::expected<std::optional<std::string>, std::string> find_name(const db::DbPool& pool,
                                                                 std::string_view sql,
                                                                 std::string_view column,
                                                                 std::string_view code) {
    const db::Param params[] = {code};
    auto result = pool->execute(sql, params);
    if (!result) return std::unexpected(result.error());
    if (result->rows.empty()) return std::nullopt;
    return db::RowReader(*result, 0).optional_text(column).value_or(std::string(code));
}

}  // namespace

std::expected<std::optional<std::string>, std::string> find_doctor_name(const db::DbPool& pool,
                                                                        std::string_view code) {
    return find_name(pool, kDoctorName, "nm_dokter", code);
}

std::expected<std::optional<std::string>, std::string> find_clinic_name(const db::DbPool& pool,
                                                                        std::string_view code) {
    return find_name(pool, kClinicName, "nm_poli", code);
}

std::string doctor_name_or_code(const db::DbPool& pool, std::string_view code) {
    auto name = find_doctor_name(pool, code);
    return name && *name ? **name : std::string(code);
}

std::string clinic_name_or_code(const db::DbPool& pool, std::string_view code) {
    auto name = find_clinic_name(pool, code);
    return name && *name ? **name : std::string(code);
}

}  // namespace kps::checkin
