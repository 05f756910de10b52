#include "checkin/referral_resolution.h"

#include "bpjs/requests.h"
#include "checkin/referral_reply.h"
#include "common/json_path.h"
#include "common/log.h"
#include "db/row_reader.h"

namespace kps::checkin {
namespace {

using common::Json;

bool control_letter_for_today(const db::DbPool& pool, CheckinContext& c) {
    const db::Param params[] = {std::string_view(c.norm), std::string_view(c.no_kartu),
                                std::string_view(c.tanggal_periksa)};
    auto result = pool->execute(
        "SELECT bsk.no_surat FROM bridging_surat_kontrol_bpjs bsk INNER JOIN bridging_sep bsep "
        "ON bsk.no_sep = bsep.no_sep WHERE (bsep.nomr = ? OR bsep.no_kartu = ?) AND "
        "bsk.tgl_rencana = ? ORDER BY bsk.tgl_surat DESC LIMIT 1",
        params);
    if (!result || result->rows.empty()) return false;
    const std::string no_surat = db::RowReader(*result, 0).text("no_surat");
    if (no_surat.empty()) return false;
    common::log_out("[VESTRA-BACKEND] 📋 Auto-resolved Surat Kontrol dari DB SIMRS: {}", no_surat);
    c.no_surat = no_surat;
    c.nomorreferensi = no_surat;
    c.jeniskunjungan = kKontrol;
    return true;
}

using ReferralRequest = bpjs::BpjsResult (*)(const bpjs::BpjsClient&, std::string_view);

bool active_referral(const bpjs::BpjsClient& client, CheckinContext& c, ReferralRequest request,
                     std::string_view level, std::string_view level_label, std::int64_t type) {
    common::log_out(
        "[VESTRA-BACKEND] 🔍 Mencari rujukan aktif {} dari BPJS VClaim untuk No. "
        "Kartu: {}",
        level_label, c.no_kartu);
    auto reply = request(client, c.no_kartu);
    if (!reply) return false;
    common::log_out("[VESTRA-BACKEND] ✅ Response Rujukan {} BPJS: {}", level,
                    common::dump_compact(*reply));
    const Json* number = common::find_path(referral_object(*reply), "/noKunjungan");
    if (number == nullptr || !number->is_string() || number->get_ref<const std::string&>().empty())
        return false;
    const std::string& no_rujukan = number->get_ref<const std::string&>();
    common::log_out("[VESTRA-BACKEND] 📋 Auto-resolved Rujukan {} BPJS: {}", level, no_rujukan);
    c.no_rujukan = no_rujukan;
    c.nomorreferensi = no_rujukan;
    c.jeniskunjungan = type;
    return true;
}

bool referral_of_earlier_sep(const db::DbPool& pool, CheckinContext& c) {
    const db::Param params[] = {std::string_view(c.norm), std::string_view(c.no_kartu)};
    auto result = pool->execute(
        "SELECT no_rujukan, asal_rujukan FROM bridging_sep WHERE (nomr = ? OR no_kartu = ?) AND "
        "no_rujukan IS NOT NULL AND no_rujukan != '' ORDER BY tglsep DESC LIMIT 1",
        params);
    if (!result || result->rows.empty()) return false;
    const db::RowReader row(*result, 0);
    const auto no_rujukan = row.optional_text("no_rujukan");
    const auto asal_rujukan = row.optional_text("asal_rujukan");
    if (!no_rujukan || !asal_rujukan || no_rujukan->empty()) return false;
    common::log_out("[VESTRA-BACKEND] 📋 Fallback rujukan dari bridging_sep: {} (asal={})",
                    *no_rujukan, *asal_rujukan);
    c.no_rujukan = *no_rujukan;
    c.nomorreferensi = *no_rujukan;
    c.jeniskunjungan =
        asal_rujukan->find('2') != std::string::npos ? kRujukanAntarRs : kRujukanFktp;
    return true;
}

}  // namespace

void resolve_referral(const db::DbPool& pool, const bpjs::BpjsClient& client,
                      CheckinContext& context) {
    common::log_out(
        "[VESTRA-BACKEND] 🔍 Nomor referensi kosong pada request. Memulai auto-resolution (Surat "
        "Kontrol & Rujukan Aktif BPJS)...");
    if (control_letter_for_today(pool, context)) return;
    if (active_referral(client, context, bpjs::get_rujukan_fktp, "FKTP", "FKTP (PCare)",
                        kRujukanFktp)) {
        return;
    }
    if (active_referral(client, context, bpjs::get_rujukan_fkrtl, "FKRTL", "FKRTL (Faskes 2/RS)",
                        kRujukanAntarRs)) {
        return;
    }
    referral_of_earlier_sep(pool, context);
}

}  // namespace kps::checkin
