#include "checkin/checkin_mobilejkn.h"

#include <fmt/format.h>

#include "checkin/antrean_sync.h"
#include "checkin/checkin_context.h"
#include "checkin/checkin_lock.h"
#include "checkin/checkin_names.h"
#include "checkin/checkin_output.h"
#include "checkin/same_day_limit.h"
#include "checkin/sep_issue.h"
#include "checkin/sep_issue_locks.h"
#include "checkin/sep_journal.h"
#include "checkin/sep_journal_records.h"
#include "checkin/sep_journal_replay.h"
#include "checkin/sep_request.h"
#include "common/json_path.h"
#include "common/log.h"
#include "common/unicode_trim.h"
#include "config/app_config.h"
#include "db/queries/bookings.h"
#include "db/queries/sep.h"

namespace kps::checkin {
namespace {

using common::Json;
using common::log_err;
using common::log_out;

// "/no_rawat", or "/noRawat" only when "/no_rawat" is absent; a value that is not a text
// counts as empty and the other key is not tried.
std::string visit_number(const Json& payload) {
    const Json* value = common::first_present(payload, {"/no_rawat", "/noRawat"});
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::expected<void, std::string> allow_new_patient(const CheckinContext& context,
                                                   const config::AppConfig& config) {
    if (context.pasien.status_daftar != "Baru") return {};
    if (equals_ignoring_ascii_case(common::trim_unicode(config.hospital.location), "admisi")) {
        log_out(
            "[VESTRA-BACKEND] ℹ️ Pasien Baru terdeteksi pada Terminal Loket Admisi "
            "(location='admisi'). Pembuatan SEP sulvaki DIIZINKAN.");
        return {};
    }
    const std::string name{common::trim_unicode(config.hospital.name)};
    return refuse(fmt::format(
        "Pasien Baru wajib melakukan verifikasi berkas dan registrasi awal di Loket Admisi / "
        "Pendaftaran {}.",
        name.empty() ? "Rumah Sakit" : name));
}

db::BridgingSepInsert sep_record(const std::string& no_sep, const CheckinContext& c,
                                 const SepBuildResult& sep, const std::string& peserta,
                                 const std::string& asal_rujukan) {
    return db::BridgingSepInsert{
        .no_sep = no_sep,
        .no_rawat = c.no_rawat,
        .tglsep = c.tanggal_periksa,
        .tglrujukan = sep.tgl_rujukan,
        .no_rujukan = sep.no_rujukan,
        .kdppkrujukan = sep.ppk_rujukan,
        .nmppkrujukan = sep.nm_ppk_rujukan,
        .kdppkpelayanan = c.kode_ppk,
        .nmppkpelayanan = c.nama_instansi,
        .jnspelayanan = "2",
        .catatan = sep.catatan,
        .diagawal = sep.diag_awal,
        .nmdiagnosaawal = sep.nm_diag_awal,
        .kdpolitujuan = c.kd_poli_bpjs,
        .nmpolitujuan = c.nm_poli_bpjs,
        .klsrawat = sep.kls_rawat_hak,
        .nomr = c.pasien.no_rkm_medis,
        .nama_pasien = c.pasien.nm_pasien,
        .tanggal_lahir = c.pasien.tgl_lahir,
        .peserta = peserta,
        .jkel = c.pasien.jk,
        .no_kartu = c.no_kartu,
        .notelep = sep.no_telp,
        .asal_rujukan = asal_rujukan,
        .noskdp = sep.no_surat,
        .kddpjp = c.kd_dokter_bpjs,
        .nmdpdjp = c.nm_dokter_bpjs,
        .tujuankunjungan = sep.tujuan_kunj,
        .asesmenpelayanan = sep.assesment_pel,
        .kddpjplayanan = c.kd_dokter_bpjs,
        .nmdpjplayanan = c.nm_dokter_bpjs,
    };
}

// Step 14 on the locked session: the SEP record and the booking status, in one transaction,
// once the visit is seen again to have no other SEP (the locks of a session the server lost
// no longer keep another kiosk out). A record the database does not take stays in the
// journal (or, when the journal did not take its SEP number, in this process's memory), to be
// written back later: the SEP exists at the insurer and is the patient's.
std::expected<void, std::string> record_sep(db::Session& session, FittedSep& fitted,
                                            const IssuedSep& issued, const CheckinContext& c) {
    log_out("[VESTRA-BACKEND] [STEP 4] Simpan bridging_sep & update referensi_mobilejkn_bpjs...");
    db::set_sep_value(fitted.row, *fitted.columns, "no_sep", issued.no_sep);
    std::optional<std::string> other_sep;
    auto write = [&]() -> std::expected<void, std::string> {
        auto tx = db::Transaction::begin(session);
        if (!tx) return std::unexpected(tx.error().message);
        auto other = db::find_sep_of_visit_for_update(session, c.no_rawat);
        if (!other) return std::unexpected(other.error().message);
        if (*other && !common::trim_unicode(**other).empty()) {
            other_sep = **other;
            return std::unexpected(std::string());
        }
        auto stored = db::write_bridging_sep(session, fitted.row);
        if (!stored) {
            log_err("[VESTRA-BACKEND] [STEP 4] ❌ FORENSIK AUDIT: Gagal insert ke bridging_sep: {}",
                    stored.error().message);
            return std::unexpected(stored.error().message);
        }
        log_out("[VESTRA-BACKEND] [STEP 4] ✅ Berhasil menyimpan bridging_sep untuk No. Rawat: {}",
                c.no_rawat);
        if (c.is_mjkn) {
            auto changed = db::mark_mobilejkn_checkin(session, c.no_rawat);
            if (!changed) {
                log_err(
                    "[VESTRA-BACKEND] [STEP 4] ❌ FORENSIK AUDIT: Gagal update status "
                    "referensi_mobilejkn_bpjs: {}",
                    changed.error().message);
                return std::unexpected(changed.error().message);
            }
            log_out(
                "[VESTRA-BACKEND] [STEP 4] ✅ Berhasil update status referensi_mobilejkn_bpjs -> "
                "'Checkin' (baris terdampak: {})",
                *changed);
        }
        auto committed = tx->commit();
        if (!committed) return std::unexpected(committed.error().message);
        return {};
    };
    if (write()) {
        finish_sep_record(issued.record_id);
        return {};
    }
    if (other_sep) {
        log_err(
            "[VESTRA-BACKEND] [STEP 4] ❌ FORENSIK AUDIT: SEP {} tidak disimpan untuk No. Rawat {}: "
            "kunjungan itu sudah memiliki SEP {} di SIMRS. SEP {} {}; cek di VClaim.",
            issued.no_sep, c.no_rawat, *other_sep, issued.no_sep,
            issued.journaled ? "tetap di jurnal SEP kiosk"
                             : "hanya tercatat di log ini (jurnal SEP kiosk tidak menerimanya)");
        return std::unexpected(fmt::format(
            "Kunjungan No. Rawat {} sudah memiliki SEP {} di SIMRS, sedangkan SEP {} baru terbit "
            "di "
            "BPJS.\n\nSilakan menuju ke Loket Admisi / Pendaftaran dengan nomor SEP {}.",
            c.no_rawat, *other_sep, issued.no_sep, issued.no_sep));
    }
    if (issued.journaled) {
        log_err(
            "[VESTRA-BACKEND] [STEP 4] ❌ FORENSIK AUDIT: SEP {} (No. Kartu {}) dicatat di jurnal "
            "SEP kiosk dan akan disimpan ke SIMRS saat database menerimanya",
            issued.no_sep, c.no_kartu);
    } else {
        log_err(
            "[VESTRA-BACKEND] [STEP 4] ❌ FORENSIK AUDIT: SEP {} (No. Kartu {}) hanya tercatat di "
            "log ini karena jurnal SEP kiosk tidak menerimanya, dan akan disimpan ke SIMRS saat "
            "database menerimanya selama kiosk ini tetap berjalan",
            issued.no_sep, c.no_kartu);
    }
    return {};
}

std::string jenis_kunjungan(const SepBuildResult& sep) {
    if (sep.tujuan_kunj == "2") return "Kunjungan Kontrol(ulangan)";
    if (sep.is_post_ranap) return "Post Rawat Inap";
    if (sep.asal_rujukan == "2") return "Rujukan FKRTL";
    return "Rujukan Pertama";
}

pdf::SepPrintData sep_page(const std::string& no_sep, const CheckinContext& c,
                           const SepBuildResult& sep, const std::string& poli,
                           const std::string& dokter, const config::AppConfig& config) {
    pdf::SepPrintData page =
        outpatient_sep_page(config, no_sep, c.tanggal_periksa, sep.kls_rawat_hak);
    page.no_kartu = c.no_kartu;
    page.no_rm = c.pasien.no_rkm_medis;
    page.nama_peserta = c.pasien.nm_pasien;
    page.tgl_lahir = c.pasien.tgl_lahir;
    page.no_telepon = sep.no_telp;
    page.sub_spesialis = poli;
    page.dokter = dokter;
    page.faskes_perujuk = sep.nm_ppk_rujukan;
    page.diagnosa_awal = sep.nm_diag_awal.empty() ? sep.diag_awal : sep.nm_diag_awal;
    page.catatan = sep.catatan;
    page.no_rawat = c.no_rawat;
    page.no_reg = c.no_reg;
    page.peserta = c.pasien.png_jawab;
    page.jns_kunjungan = jenis_kunjungan(sep);
    return page;
}

std::optional<std::string> unless_empty(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

printing::TicketPrintData ticket(const std::string& no_sep, const CheckinContext& c,
                                 const SepBuildResult& sep, const std::string& poli,
                                 const std::string& dokter, const config::AppConfig& config) {
    printing::TicketPrintData record = visit_ticket(
        config, c.pasien,
        {c.no_rawat, c.no_reg, c.tanggal_periksa, c.jam_checkin, poli, dokter, "BPJS Kesehatan"});
    record.no_sep = unless_empty(no_sep);
    record.no_rujukan = unless_empty(sep.no_rujukan);
    record.diagnosa = unless_empty(sep.diag_awal);
    return record;
}

// Steps 10 to 14, under the locks of the visit and the card, on their session alone: the
// checks that another check-in could have made stale, the same-day limit counted once, the
// request, the insert written ahead in the journal, and the record.
std::expected<std::pair<std::string, SepBuildResult>, std::string> issue_and_record(
    const db::DbPool& pool, const bpjs::BpjsClient& client, const config::AppConfig& config,
    const CheckinContext& context, const Json& payload) {
    auto locks =
        acquire_sep_issue_locks(pool,
                                {visit_lock_name(config.database.database, context.no_rawat),
                                 card_lock_name(config.database.database, context.no_kartu)},
                                context.no_rawat);
    if (!locks) return std::unexpected(locks.error());
    db::Session& session = locks->session();
    const auto entries = read_sep_journal();
    if (!entries) return std::unexpected(journal_refusal(entries.error()));
    const std::vector<SepRecord> journal = sep_records(*entries);
    if (auto unknown = refuse_after_unknown_outcome(journal, context.no_kartu,
                                                    context.tanggal_periksa, PendingIntents::Count);
        !unknown) {
        return std::unexpected(unknown.error());
    }
    auto existing = db::find_sep_of_visit(session, context.no_rawat);
    if (!existing) return refuse(existing.error().message);
    std::optional<std::string> known = journal_sep_of_visit(journal, context.no_rawat);
    if (*existing && !common::trim_unicode(**existing).empty()) known = **existing;
    if (known) {
        return refuse(
            fmt::format("SEP ({}) untuk kunjungan No. Rawat {} sudah pernah diterbitkan di sistem.",
                        *known, context.no_rawat));
    }
    // 10
    const bool emergency = is_emergency_visit(context);
    auto limit = check_same_day_sep_limit(
        session, context.no_kartu, context.tanggal_periksa, emergency,
        journal_sep_count(journal, context.no_kartu, context.tanggal_periksa, emergency));
    if (!limit) return std::unexpected(limit.error());
    // 11
    auto sep = build_sep_request(pool, client, context, payload);
    if (!sep) return std::unexpected(sep.error());
    const std::string peserta =
        sep->jenis_peserta.empty() ? context.pasien.png_jawab : sep->jenis_peserta;
    const std::string asal = sep->asal_rujukan == "2" ? "2. Faskes 2(RS)" : "1. Faskes 1";
    auto fitted = fit_sep_record(pool, sep_record("", context, *sep, peserta, asal));
    if (!fitted) return std::unexpected(fitted.error());
    // 12
    log_out(
        "[VESTRA-BACKEND] [STEP 3] Mengirim request insert SEP ke BPJS VClaim 2.0 (Diagnosa: {}, "
        "PPKRujukan: {}, NoTelp: {})...",
        sep->diag_awal, sep->ppk_rujukan, sep->no_telp);
    // 13
    const std::string visit = fmt::format("No. Rawat {}", context.no_rawat);
    auto issued = issue_sep(
        client, config.bpjs, sep->request,
        {.step_tag = "[STEP 3]",
         .visit = visit,
         .bridging_format = "Gagal Bridging BPJS VClaim: {}.\n\nSilakan menuju ke Loket Admisi / "
                            "Pendaftaran untuk verifikasi berkas.",
         .no_credentials = "Kredensial BPJS (ConsID / SecretKey) belum diisi pada konfigurasi "
                           "(config.enc). Silakan isi di menu Admin Settings."},
        SepIntent{.road = "mobilejkn",
                  .no_kartu = context.no_kartu,
                  .tanggal = context.tanggal_periksa,
                  .visit = visit,
                  .no_rawat = context.no_rawat,
                  .emergency = is_emergency_sep(fitted->row),
                  .row = fitted->row,
                  .booking = context.is_mjkn,
                  .reg = std::nullopt});
    if (!issued) return std::unexpected(issued.error());
    // 14, while the locks still hold
    if (auto recorded = record_sep(session, *fitted, *issued, context); !recorded) {
        return std::unexpected(recorded.error());
    }
    return std::pair{std::move(issued->no_sep), std::move(*sep)};
}

}  // namespace

std::expected<printing::TicketPrintData, std::string> run_checkin_mobilejkn(const Json& payload) {
    // 1
    log_out(kBanner);
    log_out("[VESTRA-BACKEND] 🚀 CHECK-IN MOBILE JKN (PIPELINE)...");
    // 2
    const std::string no_rawat = visit_number(payload);
    if (no_rawat.empty())
        return refuse("No. Rawat Mobile JKN tidak valid atau kosong pada request.");
    auto lock = acquire_checkin_lock(no_rawat);
    if (!lock) return std::unexpected(lock.error());
    // 3
    const config::AppConfig config = config::load_app_config();
    // 4
    auto pool = db::get_db_pool(config.database);
    if (!pool) return refuse(fmt::format("Koneksi database SIMRS gagal: {}", pool.error()));
    // 5
    const bpjs::BpjsClient client = bpjs::make_bpjs_client(config.bpjs);
    // SEPs of earlier check-ins that still wait for their record go in first; a journal that
    // cannot be written issues no SEP, so nothing is asked of the insurer.
    if (auto replayed = replay_sep_journal(*pool, config.database.database); !replayed) {
        return std::unexpected(journal_refusal(replayed.error()));
    }
    // 6
    auto context = build_checkin_context(*pool, config, client, payload);
    if (!context) return std::unexpected(context.error());
    if (!context->has_reg_periksa) return refuse(missing_registration_text(context->no_rawat));
    // 7
    auto queued = sync_antrean_mobilejkn(*pool, client, *context);
    if (!queued) return std::unexpected(queued.error());
    // 8 (9 is is_emergency_visit)
    auto allowed = allow_new_patient(*context, config);
    if (!allowed) return std::unexpected(allowed.error());
    // 10 to 14
    auto issued = issue_and_record(*pool, client, config, *context, payload);
    if (!issued) return std::unexpected(issued.error());
    const auto& [no_sep, sep] = *issued;
    // 15, 16
    log_out("[VESTRA-BACKEND] [STEP 5] Mencetak tiket & generate PDF SEP...");
    const std::string dokter = context->nm_dokter_bpjs.empty()
                                   ? doctor_name_or_code(*pool, context->kd_dokter_rs)
                                   : context->nm_dokter_bpjs;
    const std::string poli = context->nm_poli_bpjs.empty()
                                 ? clinic_name_or_code(*pool, context->kd_poli_rs)
                                 : context->nm_poli_bpjs;
    // 17
    start_sep_document(sep_page(no_sep, *context, sep, poli, dokter, config), config);
    // 18
    printing::TicketPrintData record = ticket(no_sep, *context, sep, poli, dokter, config);
    hand_out_ticket(
        record, config,
        "[VESTRA-BACKEND] ℹ️ Auto-print bukti registrasi nonaktif (paperless mode). "
        "Melewati pencetakan otomatis.");
    // 19
    log_out("[VESTRA-BACKEND] ✅ CHECK-IN MOBILE JKN SELESAI UNTUK: {}", context->pasien.nm_pasien);
    log_out(kBanner);
    // 20: the lock guard is released as the body ends
    return record;
}

}  // namespace kps::checkin
