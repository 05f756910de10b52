#include "checkin/same_day_limit.h"

#include <fmt/format.h>

#include <functional>
#include <span>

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

std::expected<std::int64_t, db::DbError> count_seps(
    const std::function<std::expected<db::ResultSet, db::DbError>(std::string_view,
                                                                  std::span<const db::Param>)>& run,
    std::string_view no_kartu, std::string_view tanggal, bool is_emergency) {
    const std::string pattern = fmt::format("%{}%", tanggal);
    const db::Param params[] = {no_kartu, std::string_view(pattern)};
    auto result = run(is_emergency ? kCountEmergency : kCountOutpatient, params);
    if (!result) return std::unexpected(result.error());
    if (result->rows.empty() || result->rows[0].empty()) return 0;
    const db::Cell& cell = result->rows[0][0];
    return cell.kind == db::Cell::Kind::Signed ? cell.signed_value : 0;
}

std::expected<void, std::string> decide(std::int64_t count, bool is_emergency) {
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

}  // namespace

std::expected<void, std::string> check_same_day_sep_limit(const db::DbPool& pool,
                                                          std::string_view no_kartu,
                                                          std::string_view tanggal,
                                                          bool is_emergency,
                                                          std::int64_t unrecorded) {
    auto counted =
        count_seps([&](std::string_view sql,
                       std::span<const db::Param> params) { return pool->run(sql, params); },
                   no_kartu, tanggal, is_emergency);
    return decide(counted.value_or(0) + unrecorded, is_emergency);
}

std::expected<void, std::string> check_same_day_sep_limit(db::Session& session,
                                                          std::string_view no_kartu,
                                                          std::string_view tanggal,
                                                          bool is_emergency,
                                                          std::int64_t unrecorded) {
    auto counted =
        count_seps([&](std::string_view sql,
                       std::span<const db::Param> params) { return session.run(sql, params); },
                   no_kartu, tanggal, is_emergency);
    if (!counted) {
        std::string text = fmt::format("Gagal menghitung SEP hari ini di database SIMRS: {}",
                                       counted.error().message);
        common::log_err("[VESTRA-BACKEND] ❌ {}", text);
        return std::unexpected(std::move(text));
    }
    return decide(*counted + unrecorded, is_emergency);
}

}  // namespace kps::checkin
