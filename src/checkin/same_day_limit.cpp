#include "checkin/same_day_limit.h"

#include <fmt/format.h>

#include "common/log.h"

namespace kps::checkin {
namespace {

// Emergency SEPs are told apart by the destination clinic's name or code, the same way the
// check-in classifies the visit, so an SEP of an "IGD"-coded clinic without "darurat" in its
// name cannot block the patient's ordinary outpatient SEP. A NULL name matches neither.
constexpr std::string_view kCountEmergency =
    "SELECT count(no_kartu) FROM bridging_sep WHERE no_kartu = ? AND jnspelayanan = '2' AND "
    "tglsep LIKE ? AND (nmpolitujuan LIKE '%darurat%' OR kdpolitujuan LIKE '%igd%')";
constexpr std::string_view kCountOutpatient =
    "SELECT count(no_kartu) FROM bridging_sep WHERE no_kartu = ? AND jnspelayanan = '2' AND "
    "tglsep LIKE ? AND nmpolitujuan NOT LIKE '%darurat%' AND "
    "NOT (IFNULL(kdpolitujuan, '') LIKE '%igd%')";

std::int64_t count_seps(const db::DbPool& pool, std::string_view no_kartu, std::string_view tanggal,
                        bool is_emergency) {
    const std::string pattern = fmt::format("%{}%", tanggal);
    const db::Param params[] = {no_kartu, std::string_view(pattern)};
    auto result = pool->execute(is_emergency ? kCountEmergency : kCountOutpatient, params);
    if (!result || result->rows.empty() || result->rows[0].empty()) return 0;
    const db::Cell& cell = result->rows[0][0];
    return cell.kind == db::Cell::Kind::Signed ? cell.signed_value : 0;
}

}  // namespace

std::expected<void, std::string> check_same_day_sep_limit(const db::DbPool& pool,
                                                          std::string_view no_kartu,
                                                          std::string_view tanggal,
                                                          bool is_emergency) {
    const std::int64_t count = count_seps(pool, no_kartu, tanggal, is_emergency);
    std::string refusal;
    if (is_emergency && count >= 3) {
        refusal =
            "Maaf, sebelumnya sudah dilakukan 3x pembuatan SEP di jenis pelayanan yang sama "
            "(Gawat Darurat) pada hari ini..!!";
    } else if (!is_emergency && count >= 1) {
        refusal =
            "Maaf, sebelumnya sudah dilakukan pembuatan SEP di jenis pelayanan yang sama (Rawat "
            "Jalan) pada hari ini..!!";
    } else {
        return {};
    }
    common::log_err("[VESTRA-BACKEND] ❌ {}", refusal);
    return std::unexpected(std::move(refusal));
}

}  // namespace kps::checkin
