// The SEP insert body of a Mobile JKN check-in: the control letter or referral behind the
// visit resolved (hospital database first, then the insurer), the diagnosis, the control
// doctor, the participant's class entitlement and phone number.
#pragma once

#include <expected>
#include <string>

#include "bpjs/bpjs_client.h"
#include "checkin/checkin_context.h"
#include "common/json.h"
#include "db/db_pool.h"

namespace kps::checkin {

struct SepBuildResult {
    common::Json request;      // {"request": {"t_sep": {...}}}
    std::string asal_rujukan;  // "1" first-level facility, "2" hospital (or the insurer's text)
    std::string no_rujukan;    // for a post-inpatient control, the inpatient SEP number
    std::string tgl_rujukan;
    std::string ppk_rujukan;
    std::string nm_ppk_rujukan;
    std::string diag_awal;
    std::string nm_diag_awal;  // not sent to the insurer
    std::string tujuan_kunj;
    std::string assesment_pel;
    std::string kls_rawat_hak;
    std::string catatan;
    std::string no_surat;   // empty for a referral visit
    std::string kode_dpjp;  // empty for a referral visit
    std::string no_telp;
    std::string jenis_peserta;  // may stay empty
    bool is_kontrol = false;
    bool is_post_ranap = false;  // the control letter belongs to an inpatient SEP
    bool is_operasi = false;     // that stay had an operation
};

// Builds the body; fails only for a referral visit without a diagnosis, a failed participant
// lookup, or a participant reply without a class entitlement. Reads "/request/t_sep/noTelp"
// and "/request/t_sep/diagAwal" of the page's payload.
std::expected<SepBuildResult, std::string> build_sep_request(const db::DbPool& pool,
                                                             const bpjs::BpjsClient& client,
                                                             const CheckinContext& context,
                                                             const common::Json& payload);

}  // namespace kps::checkin
