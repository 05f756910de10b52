#include "checkin/lookup_commands.h"

#include "checkin/booking_identifier.h"
#include "common/log.h"
#include "common/unicode_trim.h"
#include "config/app_config.h"
#include "db/queries/booking_key.h"

namespace kps::checkin {
namespace {

std::expected<db::DbPool, std::string> configured_pool() {
    const config::AppConfig config = config::load_app_config();
    return db::get_db_pool(config.database);
}

}  // namespace

std::expected<std::vector<db::BookingMobileJknRow>, std::string> search_booking_mobilejkn(
    std::string_view identifier) {
    const std::string key = normalize_booking_identifier(identifier);
    common::log_out("[VESTRA-BACKEND] Mencari booking Mobile JKN untuk: {} (raw: {})", key,
                    identifier);
    auto pool = configured_pool();
    if (!pool) return std::unexpected(pool.error());
    std::vector<db::BookingMobileJknRow> rows = db::find_booking_mobilejkn(*pool, key);
    common::log_out("[VESTRA-BACKEND] Ditemukan {} booking Mobile JKN.", rows.size());
    return rows;
}

std::expected<std::vector<db::BookingUmumRow>, std::string> search_booking_umum(
    std::string_view norm) {
    common::log_out("[VESTRA-BACKEND] Mencari booking UMUM untuk No. RM/Kode: {}", norm);
    auto pool = configured_pool();
    if (!pool) return std::unexpected(pool.error());
    return search_booking_umum_in(*pool, norm);
}

std::expected<std::vector<db::BookingUmumRow>, std::string> search_booking_umum_in(
    const db::DbPool& pool, std::string_view norm) {
    auto rows = db::find_booking_umum(pool, norm);
    if (!rows) {
        common::log_err("[VESTRA-BACKEND] ❌ Error query booking umum: {}", rows.error());
        return std::unexpected(rows.error());
    }
    common::log_out("[VESTRA-BACKEND] Ditemukan {} booking umum.", rows->size());
    return rows;
}

std::expected<std::optional<db::PatientRow>, std::string> get_pasien_info(
    std::string_view identifier) {
    common::log_out("[VESTRA-BACKEND] Mencari info pasien identifier: {}", identifier);
    if (db::is_placeholder_identifier(common::trim_unicode(identifier))) return std::nullopt;
    auto pool = configured_pool();
    if (!pool) return std::unexpected(pool.error());
    return get_pasien_info_in(*pool, identifier);
}

std::expected<std::optional<db::PatientRow>, std::string> get_pasien_info_in(
    const db::DbPool& pool, std::string_view identifier) {
    const std::string_view key = common::trim_unicode(identifier);
    if (db::is_placeholder_identifier(key)) return std::nullopt;
    std::optional<std::string> norm;
    if (db::may_be_control_letter(key)) norm = db::get_norm_by_surat_kontrol(pool, key);
    const bool from_letter = norm && !norm->empty();
    return db::get_pasien_by_identifier(pool, key, from_letter ? std::string_view(*norm) : key);
}

}  // namespace kps::checkin
