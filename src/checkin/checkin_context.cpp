#include "checkin/checkin_context.h"

#include <fmt/format.h>

#include <chrono>
#include <initializer_list>

#include "checkin/ascii_text.h"
#include "checkin/checkin_output.h"
#include "checkin/phone_number.h"
#include "checkin/referral_resolution.h"
#include "checkin/sep_issue.h"
#include "checkin/sep_journal.h"
#include "checkin/sep_journal_records.h"
#include "checkin/visit_rules.h"
#include "common/json_path.h"
#include "common/local_clock.h"
#include "common/log.h"
#include "common/unicode_trim.h"
#include "config/app_config.h"
#include "db/queries/sep.h"
#include "db/row_reader.h"

namespace kps::checkin {
namespace {

using common::Json;

// The first row of a one-row statement, or none on no row or a failed statement.
std::optional<db::ResultSet> one_row(const db::DbPool& pool, std::string_view sql,
                                     std::span<const db::Param> params) {
    auto result = pool->execute(sql, params);
    if (!result || result->rows.empty()) return std::nullopt;
    return std::move(*result);
}

// A signed integer column of the first row; none when NULL, missing or of another kind.
std::optional<std::int64_t> signed_cell(const db::ResultSet& rows, std::string_view column) {
    for (std::size_t i = 0; i < rows.columns.size(); ++i) {
        if (rows.columns[i] != column) continue;
        const db::Cell& cell = rows.rows[0][i];
        if (cell.kind == db::Cell::Kind::Signed) return cell.signed_value;
        return std::nullopt;
    }
    return std::nullopt;
}

struct Schedule {
    std::string jam_mulai = "08:00:00";
    std::string jam_selesai = "14:00:00";
    std::int32_t kuota = 30;
};

Schedule read_schedule(const db::DbPool& pool, std::string_view day, const CheckinContext& c) {
    Schedule schedule;
    const db::Param params[] = {day, std::string_view(c.kd_poli_rs),
                                std::string_view(c.kd_dokter_rs)};
    const auto rows = one_row(pool,
                              "SELECT jam_mulai, jam_selesai, kuota FROM jadwal WHERE hari_kerja = "
                              "? AND kd_poli = ? AND kd_dokter = ? LIMIT 1",
                              params);
    if (!rows) return schedule;
    const db::RowReader row(*rows, 0);
    if (auto t = row.optional_time("jam_mulai")) schedule.jam_mulai = *t;
    if (auto t = row.optional_time("jam_selesai")) schedule.jam_selesai = *t;
    if (auto kuota = signed_cell(*rows, "kuota");
        kuota && *kuota >= INT32_MIN && *kuota <= INT32_MAX) {
        schedule.kuota = static_cast<std::int32_t>(*kuota);
    }
    return schedule;
}

// The booking row's values that the context keeps or builds on.
struct Booking {
    std::string kodedokter;
    std::string kodepoli;
    std::string nomorreferensi;
    std::string jeniskunjungan;
    std::string jampraktek;
    std::string nohp;
};

Booking read_booking(const db::DbPool& pool, CheckinContext& c) {
    Booking booking{.kodedokter = c.kd_dokter_rs, .kodepoli = c.kd_poli_rs};
    const db::Param params[] = {std::string_view(c.no_rawat)};
    const auto rows = one_row(pool,
                              "SELECT nobooking, kodedokter, kodepoli, nomorreferensi, "
                              "jeniskunjungan, jampraktek, nohp, status, statuskirim FROM "
                              "referensi_mobilejkn_bpjs WHERE no_rawat = ? LIMIT 1",
                              params);
    c.kodebooking = c.no_rawat;
    if (!rows) return booking;
    const db::RowReader row(*rows, 0);
    c.is_mjkn = true;
    c.statuskirim_sudah = ascii_lower(common::trim_unicode(row.text("statuskirim"))) == "sudah";
    const std::string nobooking(common::trim_unicode(row.text("nobooking")));
    if (!nobooking.empty()) c.kodebooking = nobooking;
    return Booking{.kodedokter = row.text("kodedokter"),
                   .kodepoli = row.text("kodepoli"),
                   .nomorreferensi = row.text("nomorreferensi"),
                   .jeniskunjungan = row.text("jeniskunjungan"),
                   .jampraktek = row.text("jampraktek"),
                   .nohp = row.text("nohp")};
}

// The insurer's code and name from a mapping table, each falling back on its own.
void read_mapping(const db::DbPool& pool, std::string_view sql, std::string_view booking_code,
                  std::string_view rs_code, std::string_view code_column,
                  std::string_view name_column, std::string& code, std::string& name) {
    code = booking_code;
    name = rs_code;
    const db::Param params[] = {booking_code, rs_code};
    const auto rows = one_row(pool, sql, params);
    if (!rows) return;
    const db::RowReader row(*rows, 0);
    if (auto value = row.optional_text(code_column)) code = *value;
    if (auto value = row.optional_text(name_column)) name = *value;
}

// Start of practice plus four minutes per queue number, in ms since the epoch, as the
// database reads the local date and time; counted from now when the database cannot say.
std::int64_t estimate_service_time(const db::DbPool& pool, const CheckinContext& c,
                                   std::string_view jam_mulai) {
    const db::Param params[] = {std::string_view(c.tanggal_periksa), jam_mulai, c.angkaantrean};
    const auto rows =
        one_row(pool,
                "SELECT CAST(UNIX_TIMESTAMP(DATE_ADD(CONCAT(?, ' ', ?), INTERVAL (? * 4) MINUTE)) "
                "* 1000 AS SIGNED) AS estimasi",
                params);
    if (rows) {
        if (auto estimate = signed_cell(*rows, "estimasi")) return *estimate;
    }
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return now + c.angkaantrean * 240000;
}

}  // namespace

bool is_emergency_visit(const CheckinContext& context) {
    // ASCII lower-casing finds these words exactly where full Unicode lower-casing would: no
    // other letter lower-cases to a plain "d", "a", "r", "u", "t", "i" or "g".
    return contains_ignoring_ascii_case(context.nm_poli_bpjs, "darurat") ||
           contains_ignoring_ascii_case(context.kd_poli_bpjs, "igd") ||
           contains_ignoring_ascii_case(context.kd_poli_rs, "igd");
}

std::expected<CheckinContext, std::string> build_checkin_context(const db::DbPool& pool,
                                                                 const config::AppConfig& config,
                                                                 const bpjs::BpjsClient& client,
                                                                 const Json& payload) {
    CheckinContext c;

    // 1. One reading of the clock for the date, the time and the day of the schedule.
    const auto now = std::chrono::system_clock::now();
    c.tanggal_periksa = common::local_text(now, "%Y-%m-%d");
    c.jam_checkin = common::local_text(now, "%H:%M:%S");
    const unsigned iso_weekday = static_cast<unsigned>(std::stoi(common::local_text(now, "%u")));

    // 2. The payload.
    c.norm = common::first_text_or_empty(payload, {"/noMR", "/norm", "/request/t_sep/noMR"});
    c.kd_poli_rs = common::first_text_or_empty(payload, {"/kdPoliRS"});
    c.kd_dokter_rs = common::first_text_or_empty(payload, {"/kdDokterRS"});
    c.no_rawat = common::first_text_or_empty(payload, {"/no_rawat", "/noRawat"});
    if (c.no_rawat.empty()) return refuse("No. Rawat Mobile JKN tidak valid atau kosong");

    // 3.
    common::log_out(
        "[VESTRA-BACKEND] [STEP 1] Data Pasien Mobile JKN: RM={}, Poli={}, Dokter={}, "
        "No.Rawat={}",
        c.norm, c.kd_poli_rs, c.kd_dokter_rs, c.no_rawat);

    // 4. The patient.
    auto patient = db::get_pasien_by_norm(pool, c.norm);
    if (!patient) return std::unexpected(patient.error());
    if (!*patient) {
        return refuse(fmt::format(
            "Data pasien lokal (No. RM: {}) tidak ditemukan di database SIMRS", c.norm));
    }
    c.pasien = std::move(**patient);

    // 5. The visit's registration row: it must be this patient's and not cancelled.
    c.no_reg = "001";
    {
        const db::Param params[] = {std::string_view(c.no_rawat)};
        const auto rows = one_row(
            pool, "SELECT no_reg, stts, no_rkm_medis FROM reg_periksa WHERE no_rawat = ? LIMIT 1",
            params);
        if (rows) {
            const db::RowReader row(*rows, 0);
            c.has_reg_periksa = true;
            // A visit number that numbering handed to another patient must not get this
            // patient's SEP.
            if (auto owner = row.optional_text("no_rkm_medis");
                owner && *owner != c.pasien.no_rkm_medis) {
                return refuse(fmt::format(
                    "Data kunjungan No. Rawat {} bukan milik pasien No. RM {}. Silakan menuju "
                    "ke Loket Admisi / Pendaftaran.",
                    c.no_rawat, c.norm));
            }
            if (ascii_lower(common::trim_unicode(row.text("stts"))) == "batal") {
                return refuse(fmt::format(
                    "Pendaftaran untuk No. Rawat {} berstatus BATAL di SIMRS. Pasien dengan "
                    "status batal tidak dapat menggunakan kerovana sulvaki.",
                    c.no_rawat));
            }
            if (auto no_reg = row.optional_text("no_reg")) c.no_reg = *no_reg;
        }
    }
    c.angkaantrean = parse_decimal_i64(c.no_reg).value_or(1);

    // 6-7. The doctor's schedule of the day.
    const Schedule schedule = read_schedule(pool, schedule_day_name(iso_weekday), c);
    c.kuota = schedule.kuota;
    const std::string computed_hours =
        fmt::format("{}-{}", std::string_view(schedule.jam_mulai).substr(0, 5),
                    std::string_view(schedule.jam_selesai).substr(0, 5));

    // 8. The hospital's own provider code and name.
    c.kode_ppk = config::fallback_kode_ppk();
    c.nama_instansi = "RUMAH SAKIT";
    if (const auto rows =
            one_row(pool, "SELECT kode_ppk, nama_instansi, kabupaten FROM setting LIMIT 1", {})) {
        const db::RowReader row(*rows, 0);
        if (auto value = row.optional_text("kode_ppk")) c.kode_ppk = *value;
        if (auto value = row.optional_text("nama_instansi")) c.nama_instansi = *value;
    }

    // 9. A visit gets one SEP, also one that waits in the journal for its record.
    const auto journal_entries = read_sep_journal();
    if (!journal_entries) return std::unexpected(journal_refusal(journal_entries.error()));
    const std::vector<SepRecord> journal = sep_records(*journal_entries);
    std::optional<std::string> known_sep = journal_sep_of_visit(journal, c.no_rawat);
    if (const auto existing = db::find_sep_of_visit(pool, c.no_rawat);
        existing && *existing && !common::trim_unicode(**existing).empty()) {
        known_sep = **existing;
    }
    if (known_sep) {
        return refuse(
            fmt::format("SEP ({}) untuk kunjungan No. Rawat {} sudah pernah diterbitkan di sistem.",
                        *known_sep, c.no_rawat));
    }

    // 10. The Mobile JKN booking.
    const Booking booking = read_booking(pool, c);

    // 11-12. The insurer's codes of the doctor and the clinic.
    read_mapping(pool,
                 "SELECT kd_dokter_bpjs, nm_dokter_bpjs, kd_dokter FROM maping_dokter_dpjpvclaim "
                 "WHERE kd_dokter_bpjs = ? OR kd_dokter = ? LIMIT 1",
                 booking.kodedokter, c.kd_dokter_rs, "kd_dokter_bpjs", "nm_dokter_bpjs",
                 c.kd_dokter_bpjs, c.nm_dokter_bpjs);
    read_mapping(pool,
                 "SELECT kd_poli_bpjs, nm_poli_bpjs, kd_poli_rs FROM maping_poli_bpjs WHERE "
                 "kd_poli_bpjs = ? OR kd_poli_rs = ? LIMIT 1",
                 booking.kodepoli, c.kd_poli_rs, "kd_poli_bpjs", "nm_poli_bpjs", c.kd_poli_bpjs,
                 c.nm_poli_bpjs);

    // 13.
    c.jampraktek = booking.jampraktek.empty() ? computed_hours : booking.jampraktek;

    // 14. Card, control-letter and referral numbers of the payload.
    {
        const Json* card = common::first_present(payload, {"/request/t_sep/noKartu", "/noKartu"});
        c.no_kartu =
            card != nullptr && card->is_string() ? card->get<std::string>() : c.pasien.no_peserta;
    }
    c.no_surat = common::text_at_path(payload, "/request/t_sep/skdp/noSurat").value_or("");
    c.no_rujukan = common::text_at_path(payload, "/request/t_sep/rujukan/noRujukan").value_or("");
    c.nomorreferensi = !booking.nomorreferensi.empty() ? booking.nomorreferensi
                       : !c.no_surat.empty()           ? c.no_surat
                                                       : c.no_rujukan;

    // An earlier insert of this card today whose outcome is unknown may have issued the SEP.
    if (auto unknown = refuse_after_unknown_outcome(journal, c.no_kartu, c.tanggal_periksa,
                                                    PendingIntents::Skip);
        !unknown) {
        return std::unexpected(unknown.error());
    }

    // 15-16. The visit type, and the referral behind a visit that names none; a visit without
    // its registration row is refused before the insurer is asked.
    c.jeniskunjungan = visit_type(booking.jeniskunjungan, c.no_surat, c.kode_ppk);
    if (c.nomorreferensi.empty()) {
        if (!c.has_reg_periksa) return refuse(missing_registration_text(c.no_rawat));
        resolve_referral(pool, client, c);
    }

    // 17-18.
    c.kodedokter = parse_decimal_i64(c.kd_dokter_bpjs).value_or(0);
    c.estimasidilayani = estimate_service_time(pool, c, schedule.jam_mulai);

    // 19. Phone numbers: the booking's, the patient's, then the hospital's.
    const std::string_view hospital_phone = common::trim_unicode(config.hospital.phone);
    const std::string_view hospital_candidate =
        hospital_phone.empty() ? config::fallback_phone_number() : hospital_phone;
    c.nohp_fallback = choose_phone_number(hospital_candidate, "", config::fallback_phone_number());
    c.nohp = choose_phone_number(booking.nohp, c.pasien.no_tlp, c.nohp_fallback);
    return c;
}

std::string missing_registration_text(std::string_view no_rawat) {
    return fmt::format(
        "Data pendaftaran (reg_periksa) untuk No. Rawat {} tidak ditemukan di SIMRS, sehingga SEP "
        "tidak dapat disimpan. Silakan menuju ke Loket Admisi / Pendaftaran untuk verifikasi "
        "berkas.",
        no_rawat);
}

}  // namespace kps::checkin
