#include "checkin/sep_dan_registrasi.h"

#include <fmt/format.h>

#include <chrono>

#include "bpjs/requests.h"
#include "checkin/checkin_lock.h"
#include "checkin/checkin_output.h"
#include "checkin/class_entitlement.h"
#include "checkin/hospital_provider.h"
#include "checkin/same_day_limit.h"
#include "checkin/sep_issue.h"
#include "checkin/sep_issue_locks.h"
#include "checkin/sep_journal.h"
#include "checkin/sep_journal_records.h"
#include "checkin/sep_journal_replay.h"
#include "checkin/sep_journal_unknown.h"
#include "checkin/visit_registration.h"
#include "common/json_path.h"
#include "common/local_clock.h"
#include "common/log.h"
#include "config/app_config.h"
#include "db/queries/coded_rows.h"
#include "db/queries/patients.h"
#include "db/queries/sep.h"

namespace kps::checkin {
namespace {

using common::Json;
using common::log_err;
using common::log_out;

constexpr std::string_view kSlot = "/request/t_sep/klsRawat/klsRawatHak";

std::string text_or_empty(const Json& payload, std::string_view pointer) {
    return common::text_at_path(payload, pointer).value_or("");
}

bool contains_lower(std::string_view code, std::string_view word) {
    std::string lower(code);
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    return lower.find(word) != std::string::npos;
}

// The values one registration works with, read once.
struct Onsite {
    std::string today;
    std::string jam_reg;
    std::string rm;
    std::string kd_poli;
    std::string kd_dokter;
    std::string no_kartu;
    db::PatientRow pasien;
    std::string poli;            // the clinic's name
    std::string dokter;          // the doctor's name
    db::RegPeriksaInsert visit;  // the visit to write, numbers still empty
};

// The clinic and doctor must be known before an SEP is asked for: the visit row refers to
// both, and an SEP whose visit cannot be written would be lost. The visit carries the code as
// the hospital database stores it (its comparison ignores letter case and trailing blanks);
// a NULL name prints as the code.
std::expected<db::CodedRow, std::string> known_code(
    std::expected<std::optional<db::CodedRow>, std::string> found, std::string_view what,
    std::string_view key, std::string_view code) {
    if (!found) return std::unexpected(found.error());
    if (code.empty() || !*found) {
        return refuse(fmt::format(
            "Kode {} SIMRS ({}) '{}' kosong atau tidak dikenal. SEP tidak diterbitkan; silakan "
            "menuju ke Loket Admisi / Pendaftaran.",
            what, key, code));
    }
    if (!(*found)->name) (*found)->name = (*found)->code;
    return std::move(**found);
}

// Steps 17 to 19: the participant's current class written into the body to be sent.
std::expected<Json, std::string> body_with_current_class(const bpjs::BpjsClient& client,
                                                         const Json& payload, const Onsite& o) {
    Json body = payload;
    auto peserta = bpjs::get_peserta(client, o.no_kartu, o.today);
    if (!peserta) {
        return std::unexpected(fmt::format(
            "Gagal mengambil hak kelas peserta terbaru dari BPJS: {}", peserta.error()));
    }
    auto kelas = extract_hak_kelas(*peserta);
    if (!kelas) return std::unexpected(kelas.error());
    // The slot must already exist, with any value: its parents are objects, since none of
    // their keys is an array index.
    const Json* holder = common::find_path(body, "/request/t_sep/klsRawat");
    if (holder == nullptr || !holder->is_object() || !holder->contains("klsRawatHak")) {
        return std::unexpected(std::string("Payload SEP tidak memiliki kolom hak kelas rawat."));
    }
    body[Json::json_pointer(std::string(kSlot))] = *kelas;
    return body;
}

db::RegPeriksaInsert visit_row(const Onsite& o, const db::CodedRow& dokter,
                               const db::CodedRow& poli) {
    return db::RegPeriksaInsert{
        .no_reg = "",
        .no_rawat = "",
        .tgl_registrasi = o.today,
        .jam_reg = o.jam_reg,
        .kd_dokter = dokter.code,
        .no_rkm_medis = o.pasien.no_rkm_medis,
        .kd_poli = poli.code,
        .p_jawab = o.pasien.nm_pasien,
        .almt_pj = o.pasien.alamat,
        .hubunganpj = "DIRI SENDIRI",
        .biaya_reg = 0,
        .stts = "Belum",
        .stts_daftar = o.pasien.status_daftar,
        .status_lanjut = "Ralan",
        .kd_pj = "BPJ",
        .umurdaftar = o.pasien.umur_tahun,
        .sttsumur = "Th",
        .status_bayar = "Belum Bayar",
        .status_poli = "Lama",
    };
}

// The SEP record of step 23, fitted before anything is asked of the insurer; the visit
// number, the SEP number and the class are set once they are known.
std::expected<FittedSep, std::string> prepared_record(const db::DbPool& pool,
                                                      const config::AppConfig& config,
                                                      const Json& payload, const Onsite& o,
                                                      const std::string& kode_ppk) {
    const std::string ppk_rujukan = text_or_empty(payload, "/request/t_sep/rujukan/ppkRujukan");
    std::string nm_ppk_rujukan = "PPK Faskes";
    if (auto name = common::text_at_path(payload, "/request/t_sep/rujukan/nmPpkRujukan")) {
        nm_ppk_rujukan = *name;
    } else if (ppk_rujukan == kode_ppk || ppk_rujukan == config.hospital.kiosk_id) {
        nm_ppk_rujukan = config.hospital.name;
    }
    const std::string tgl_rujukan =
        common::text_at_path(payload, "/request/t_sep/rujukan/tglRujukan").value_or(o.today);
    const std::string no_rujukan = text_or_empty(payload, "/request/t_sep/rujukan/noRujukan");
    const std::string catatan = text_or_empty(payload, "/request/t_sep/catatan");
    const std::string diag = text_or_empty(payload, "/request/t_sep/diagAwal");
    const std::string tujuan =
        common::text_at_path(payload, "/request/t_sep/poli/tujuan").value_or(o.kd_poli);
    const std::string dpjp =
        common::text_at_path(payload, "/request/t_sep/skdp/kodeDPJP").value_or(o.kd_dokter);
    const std::string no_surat = text_or_empty(payload, "/request/t_sep/skdp/noSurat");
    return fit_sep_record(pool, db::BridgingSepInsert{
                                    .no_sep = "",
                                    .no_rawat = "",
                                    .tglsep = o.today,
                                    .tglrujukan = tgl_rujukan,
                                    .no_rujukan = no_rujukan,
                                    .kdppkrujukan = ppk_rujukan,
                                    .nmppkrujukan = nm_ppk_rujukan,
                                    .kdppkpelayanan = kode_ppk,
                                    .nmppkpelayanan = config.hospital.name,
                                    .jnspelayanan = "2",
                                    .catatan = catatan,
                                    .diagawal = diag,
                                    .nmdiagnosaawal = diag,
                                    .kdpolitujuan = tujuan,
                                    .nmpolitujuan = o.kd_poli,
                                    .klsrawat = "",
                                    .nomr = o.pasien.no_rkm_medis,
                                    .nama_pasien = o.pasien.nm_pasien,
                                    .tanggal_lahir = o.pasien.tgl_lahir,
                                    .peserta = o.pasien.png_jawab,
                                    .jkel = o.pasien.jk,
                                    .no_kartu = o.no_kartu,
                                    .notelep = o.pasien.no_tlp,
                                    .asal_rujukan = "1. Faskes 1",
                                    .noskdp = no_surat,
                                    .kddpjp = dpjp,
                                    .nmdpdjp = o.kd_dokter,
                                    .tujuankunjungan = "0",
                                    .asesmenpelayanan = "",
                                    .kddpjplayanan = dpjp,
                                    .nmdpjplayanan = o.kd_dokter,
                                });
}

// Steps 22 and 23, after the SEP, on the locked session: the visit numbered under the day's
// lock and written with its SEP record in one transaction. When the database does not take
// them, both stay in the SEP journal (or in this process's memory, when the journal did not
// take the SEP number) to be written back later, and the SEP number travels in the reply and
// in a FORENSIK AUDIT line.
std::expected<db::RegPeriksaInsert, std::string> register_visit_with_sep(db::Session& session,
                                                                         std::string_view database,
                                                                         const Onsite& o,
                                                                         FittedSep& fitted,
                                                                         const IssuedSep& issued) {
    db::set_sep_value(fitted.row, *fitted.columns, "no_sep", issued.no_sep);
    auto visit = register_numbered_visit(
        session, database, o.visit,
        [](const db::RegPeriksaInsert& v) {
            log_out("[VESTRA-BACKEND] [STEP 1] Generate No. Rawat Baru (Onsite): {}, No. Reg: {}",
                    v.no_rawat, v.no_reg);
        },
        [&](db::Session& s, const db::RegPeriksaInsert& v) -> std::expected<void, std::string> {
            db::set_sep_value(fitted.row, *fitted.columns, "no_rawat", v.no_rawat);
            auto stored = db::write_bridging_sep(s, fitted.row);
            if (!stored) {
                log_err("[VESTRA-BACKEND] [ONSITE] ❌ FORENSIK AUDIT: Gagal simpan bridging_sep: {}",
                        stored.error().message);
                return std::unexpected("Gagal menyimpan bridging_sep: " + stored.error().message);
            }
            log_out("[VESTRA-BACKEND] [ONSITE] ✅ Berhasil menyimpan bridging_sep: {}",
                    issued.no_sep);
            return {};
        });
    if (visit) {
        finish_sep_record(issued.record_id);
        return visit;
    }
    log_err(
        "[VESTRA-BACKEND] [ONSITE] ❌ FORENSIK AUDIT: SEP {} sudah terbit di BPJS tetapi kunjungan "
        "No. RM {} gagal disimpan: {}. {}",
        issued.no_sep, o.rm, visit.error(),
        issued.journaled
            ? "SEP dan kunjungannya tetap di jurnal SEP kiosk dan akan disimpan ke SIMRS saat "
              "database menerimanya"
            : "SEP ini hanya tercatat di log ini karena jurnal SEP kiosk tidak menerimanya; SEP "
              "dan kunjungannya akan disimpan ke SIMRS saat database menerimanya selama kiosk ini "
              "tetap berjalan");
    return refuse(fmt::format(
        "Gagal menyimpan ke tabel reg_periksa: {}\n\nSEP {} sudah terbit di BPJS. Silakan menuju "
        "ke Loket Admisi / Pendaftaran dengan nomor SEP ini.",
        visit.error(), issued.no_sep));
}

pdf::SepPrintData sep_page(const config::AppConfig& config, const Json& payload, const Onsite& o,
                           const db::RegPeriksaInsert& visit, const std::string& no_sep,
                           const std::string& kelas) {
    pdf::SepPrintData page = outpatient_sep_page(config, no_sep, o.today, kelas);
    page.no_kartu = o.no_kartu;
    page.no_rm = o.pasien.no_rkm_medis;
    page.nama_peserta = o.pasien.nm_pasien;
    page.tgl_lahir = o.pasien.tgl_lahir;
    page.no_telepon = o.pasien.no_tlp;
    page.sub_spesialis = o.poli;
    page.dokter = o.dokter;
    page.faskes_perujuk = text_or_empty(payload, "/request/t_sep/rujukan/ppkRujukan");
    page.diagnosa_awal = text_or_empty(payload, "/request/t_sep/diagAwal");
    page.catatan = text_or_empty(payload, "/request/t_sep/catatan");
    page.no_rawat = visit.no_rawat;
    page.no_reg = visit.no_reg;
    page.peserta = o.pasien.png_jawab;
    page.jns_kunjungan = "Rujukan Pertama";
    return page;
}

printing::TicketPrintData ticket(const config::AppConfig& config, const Json& payload,
                                 const Onsite& o, const db::RegPeriksaInsert& visit,
                                 const std::string& no_sep) {
    printing::TicketPrintData record = visit_ticket(
        config, o.pasien,
        {visit.no_rawat, visit.no_reg, o.today, o.jam_reg, o.poli, o.dokter, "BPJS Kesehatan"});
    record.no_sep = no_sep;
    record.no_rujukan = common::text_at_path(payload, "/request/t_sep/rujukan/noRujukan");
    record.diagnosa = common::text_at_path(payload, "/request/t_sep/diagAwal");
    return record;
}

}  // namespace

std::expected<printing::TicketPrintData, std::string> run_sep_dan_registrasi(const Json& payload) {
    // 1
    log_out(kBanner);
    log_out("[VESTRA-BACKEND] 🚀 PENDAFTARAN PASIEN JKN ONSITE / WALK-IN...");
    // 2 to 4
    const config::AppConfig config = config::load_app_config();
    auto pool = db::get_db_pool(config.database);
    if (!pool) return refuse(fmt::format("Koneksi database SIMRS gagal: {}", pool.error()));
    const bpjs::BpjsClient client = bpjs::make_bpjs_client(config.bpjs);
    // 5
    Onsite o;
    const auto now = std::chrono::system_clock::now();
    o.today = common::local_text(now, "%Y-%m-%d");
    o.jam_reg = common::local_text(now, "%H:%M:%S");
    // 6
    const Json* rm = common::first_present(payload, {"/noMR", "/norm", "/request/t_sep/noMR"});
    if (rm != nullptr && rm->is_string()) o.rm = rm->get<std::string>();
    if (o.rm.empty()) return refuse("No. Rekam Medis tidak valid atau kosong pada request.");
    // 7
    auto lock = acquire_checkin_lock(fmt::format("onsite:{}", o.rm));
    if (!lock) return std::unexpected(lock.error());
    // SEPs of earlier check-ins that still wait for their record go in first; a journal that
    // cannot be written issues no SEP.
    if (auto replayed = replay_sep_journal(*pool, config.database.database); !replayed) {
        return std::unexpected(journal_refusal(replayed.error()));
    }
    // 8
    o.kd_poli = text_or_empty(payload, "/kdPoliRS");
    o.kd_dokter = text_or_empty(payload, "/kdDokterRS");
    log_out("[VESTRA-BACKEND] [STEP 1] Data Pasien Onsite: RM={}, Poli={}, Dokter={}", o.rm,
            o.kd_poli, o.kd_dokter);
    // 9
    auto pasien = db::get_pasien_by_norm(*pool, o.rm);
    if (!pasien) return std::unexpected(pasien.error());
    if (!*pasien) {
        return refuse(
            fmt::format("Data pasien lokal (No. RM: {}) tidak ditemukan di database SIMRS", o.rm));
    }
    o.pasien = std::move(**pasien);
    // The names of steps 24 and 25, read before the SEP so that unknown codes refuse first.
    auto poli =
        known_code(db::find_clinic_by_code(*pool, o.kd_poli), "poliklinik", "kdPoliRS", o.kd_poli);
    if (!poli) return std::unexpected(poli.error());
    auto dokter = known_code(db::find_doctor_by_code(*pool, o.kd_dokter), "dokter", "kdDokterRS",
                             o.kd_dokter);
    if (!dokter) return std::unexpected(dokter.error());
    o.poli = *poli->name;
    o.dokter = *dokter->name;
    // The visit carries the record number and the codes as stored.
    o.visit = visit_row(o, *dokter, *poli);
    // 13, 14 (the visit is numbered after the SEP, step 22)
    o.no_kartu =
        common::text_at_path(payload, "/request/t_sep/noKartu").value_or(o.pasien.no_peserta);
    const bool emergency = contains_lower(o.kd_poli, "igd") || contains_lower(o.kd_poli, "darurat");
    // The record is fitted to the table before the insurer is asked for anything.
    auto fitted = prepared_record(*pool, config, payload, o, hospital_provider_code(*pool));
    if (!fitted) return std::unexpected(fitted.error());
    // One card, one SEP at a time, also across kiosks: the same-day rule is applied under
    // the card's lock and the lock held until the SEP is recorded; every statement meanwhile
    // runs on the lock's session.
    auto locks = acquire_sep_issue_locks(
        *pool, {card_lock_name(config.database.database, o.no_kartu)}, lock->key());
    if (!locks) return std::unexpected(locks.error());
    db::Session& session = locks->session();
    const auto entries = read_sep_journal();
    if (!entries) return std::unexpected(journal_refusal(entries.error()));
    const std::vector<SepRecord> journal = sep_records(*entries);
    // An earlier insert of this card today whose outcome is unknown may have issued the SEP.
    if (auto unknown =
            refuse_after_unknown_outcome(journal, o.no_kartu, o.today, PendingIntents::Count);
        !unknown) {
        return std::unexpected(unknown.error());
    }
    // 15
    auto limit =
        check_same_day_sep_limit(session, o.no_kartu, o.today, emergency,
                                 journal_sep_count(journal, o.no_kartu, o.today, emergency));
    if (!limit) return std::unexpected(limit.error());
    // 16 to 19
    auto body = body_with_current_class(client, payload, o);
    if (!body) return std::unexpected(body.error());
    const std::string kelas = common::text_at_path(*body, kSlot).value_or("");
    db::set_sep_value(fitted->row, *fitted->columns, "klsrawat", kelas);
    // 20, 21
    log_out("[VESTRA-BACKEND] [STEP 2] Mengirim request insert SEP ke BPJS VClaim 2.0...");
    const std::string patient = fmt::format("No. RM {}", o.rm);
    auto issued = issue_sep(
        client, config.bpjs, *body,
        {.step_tag = "[STEP 2]",
         .visit = patient,
         .bridging_format = "Gagal Bridging BPJS VClaim: {}",
         .no_credentials = "Kredensial BPJS (ConsID / SecretKey) belum diisi "
                           "pada config.json. Silakan isi di menu Admin "
                           "Settings."},
        SepIntent{.road = "onsite",
                  .no_kartu = o.no_kartu,
                  .tanggal = o.today,
                  .visit = patient,
                  .no_rawat = "",
                  .emergency = is_emergency_sep(fitted->row),
                  .row = fitted->row,
                  .booking = false,
                  .reg = o.visit,
                  .seps_before = onsite_seps_before(session, o.visit, journal, o.no_kartu)});
    if (!issued) return std::unexpected(issued.error());
    const std::string& no_sep = issued->no_sep;
    // 22, 23
    auto visit = register_visit_with_sep(session, config.database.database, o, *fitted, *issued);
    if (!visit) return std::unexpected(visit.error());
    // 26
    start_sep_document(sep_page(config, payload, o, *visit, no_sep, kelas), config);
    // 27, 28
    printing::TicketPrintData record = ticket(config, payload, o, *visit, no_sep);
    hand_out_ticket(
        record, config,
        "[VESTRA-BACKEND] ℹ️ Auto-print bukti registrasi nonaktif (paperless mode). "
        "Melewati pencetakan otomatis.");
    // 29
    log_out("[VESTRA-BACKEND] ✅ PENDAFTARAN PASIEN JKN ONSITE SELESAI: {}", o.pasien.nm_pasien);
    log_out(kBanner);
    return record;
}

}  // namespace kps::checkin
