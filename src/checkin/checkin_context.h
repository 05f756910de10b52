// Everything the Mobile JKN check-in knows about one visit after its first step: gathered
// once from the clock, the page's payload, the hospital database and, when the visit has no
// referral or control-letter number yet, the insurer's referral services. Later steps only
// read it.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "bpjs/bpjs_client.h"
#include "common/json.h"
#include "config/app_config.h"
#include "db/db_pool.h"
#include "db/queries/patients.h"

namespace kps::checkin {

// Visit types as the insurer's queue service numbers them.
inline constexpr std::int64_t kRujukanFktp = 1;  // first referral from primary care
inline constexpr std::int64_t kRujukanInternal = 2;
inline constexpr std::int64_t kKontrol = 3;         // control visit with a control letter
inline constexpr std::int64_t kRujukanAntarRs = 4;  // referral between hospitals

struct CheckinContext {
    std::string tanggal_periksa;  // local date at the start of the check-in, YYYY-MM-DD
    std::string jam_checkin;      // local time at the start of the check-in, HH:MM:SS
    std::string norm;             // the patient's record number from the payload
    std::string kd_poli_rs;       // the hospital's clinic code
    std::string kd_dokter_rs;     // the hospital's doctor code
    std::string no_rawat;         // the visit number; never empty
    std::string no_kartu;         // the insurance card number
    std::string no_surat;         // control-letter number (payload or found by the resolution)
    std::string no_rujukan;       // referral number (payload or found by the resolution)
    db::PatientRow pasien;
    // The visit has a row in reg_periksa: without one an SEP could never be stored for it.
    bool has_reg_periksa = false;
    std::string no_reg;  // the visit's clinic queue number, "001" when it has none
    std::int64_t angkaantrean = 1;
    std::string jampraktek;  // HH:MM-HH:MM
    std::int32_t kuota = 30;
    std::string kode_ppk;       // the hospital's provider code at the insurer
    std::string nama_instansi;  // the hospital's name
    std::string kodebooking;
    std::string nomorreferensi;  // referral or control-letter number; may be empty
    std::int64_t jeniskunjungan = kRujukanFktp;
    bool is_mjkn = false;            // a Mobile JKN booking row exists for the visit
    bool statuskirim_sudah = false;  // that row says the queue registration was sent
    std::string kd_dokter_bpjs;
    std::string nm_dokter_bpjs;
    std::string kd_poli_bpjs;
    std::string nm_poli_bpjs;
    std::int64_t kodedokter = 0;        // kd_dokter_bpjs as a number, 0 when it is none
    std::int64_t estimasidilayani = 0;  // estimated service time, ms since the Unix epoch
    std::string nohp;                   // the participant's phone number for the insurer
    std::string nohp_fallback;          // the hospital-side phone, the queue retry's number
};

// Step 1 of the Mobile JKN check-in. Refuses (with the text the page shows) a payload without
// a visit number, a patient missing from the hospital database, a visit registered for
// another patient, a cancelled registration, a visit that already has an SEP (recorded or in
// the SEP journal), a card whose SEP insert of today has an unknown outcome, and a visit
// without its registration row before the insurer is asked for its referral; every other
// missing piece takes a default so the check-in can go on. Reads `hospital.phone` of `config`.
std::expected<CheckinContext, std::string> build_checkin_context(const db::DbPool& pool,
                                                                 const config::AppConfig& config,
                                                                 const bpjs::BpjsClient& client,
                                                                 const common::Json& payload);

// The refusal of a visit without its registration row: an SEP for it could never be stored
// (bridging_sep refers to reg_periksa).
std::string missing_registration_text(std::string_view no_rawat);

// Whether the visit counts as an emergency for the same-day SEP limit: the insurer's clinic
// name contains "darurat", or its code or the hospital's code contains "igd" (any case).
bool is_emergency_visit(const CheckinContext& context);

}  // namespace kps::checkin
