#include "checkin/checkin_umum.h"

#include <fmt/format.h>

#include <chrono>
#include <optional>

#include "checkin/checkin_output.h"
#include "checkin/visit_registration.h"
#include "common/local_clock.h"
#include "common/log.h"
#include "config/app_config.h"
#include "db/queries/bookings.h"
#include "db/queries/coded_rows.h"
#include "db/queries/patients.h"
#include "db/queries/visit_of_day.h"

namespace kps::checkin {
namespace {

// A doctor or clinic as the visit row stores it and the ticket names it.
struct Coded {
    std::string code;
    std::string name;
};

// The row's own code (the database compares codes without regard to case, accents or trailing
// blanks, and the visit must carry what it stores) and its name, the code standing in for a
// NULL name. A code without a row is refused before anything is written; a failed look-up
// leaves the code as sent, for the visit row's own checks to judge.
std::expected<Coded, std::string> stored(
    const std::expected<std::optional<db::CodedRow>, std::string>& found, std::string_view sent,
    std::string_view what) {
    if (!found) return Coded{std::string(sent), std::string(sent)};
    if (!*found) {
        return refuse(
            fmt::format("Data {} dengan kode {} tidak ditemukan di database SIMRS", what, sent));
    }
    return Coded{(*found)->code, (*found)->name.value_or(std::string(sent))};
}

}  // namespace

std::expected<printing::TicketPrintData, std::string> run_checkin_umum(const std::string& no_rm,
                                                                       const std::string& kd_dokter,
                                                                       const std::string& kd_poli) {
    // 1 to 4
    common::log_out("[VESTRA-BACKEND] Memproses check-in UMUM untuk RM: {}, Poli: {}, Dokter: {}",
                    no_rm, kd_poli, kd_dokter);
    const config::AppConfig config = config::load_app_config();
    auto pool = db::get_db_pool(config.database);
    if (!pool) return std::unexpected(pool.error());
    const auto now = std::chrono::system_clock::now();
    const std::string tgl_registrasi = common::local_text(now, "%Y-%m-%d");
    const std::string jam_reg = common::local_text(now, "%H:%M:%S");
    // 5
    auto found = db::get_pasien_by_norm(*pool, no_rm);
    if (!found) return std::unexpected(found.error());
    if (!*found) {
        std::string text =
            fmt::format("Data pasien dengan No. RM {} tidak ditemukan di database SIMRS", no_rm);
        common::log_err("[VESTRA-BACKEND] ❌ {}", text);
        return std::unexpected(std::move(text));
    }
    const db::PatientRow& pasien = **found;
    // 11, 12: before the visit is written, which carries the codes as stored.
    const auto dokter = stored(db::find_doctor_by_code(*pool, kd_dokter), kd_dokter, "dokter");
    if (!dokter) return std::unexpected(dokter.error());
    const auto poli = stored(db::find_clinic_by_code(*pool, kd_poli), kd_poli, "poliklinik");
    if (!poli) return std::unexpected(poli.error());
    // 6 to 10: numbered under the day's lock, and the visit and its booking in one
    // transaction, so a failed booking update leaves no visit behind for a retry to double.
    const db::RegPeriksaInsert row{
        .no_reg = "",
        .no_rawat = "",
        .tgl_registrasi = tgl_registrasi,
        .jam_reg = jam_reg,
        .kd_dokter = dokter->code,
        .no_rkm_medis = pasien.no_rkm_medis,
        .kd_poli = poli->code,
        .p_jawab = pasien.nm_pasien,
        .almt_pj = pasien.alamat,
        .hubunganpj = "DIRI SENDIRI",
        .biaya_reg = 0,
        .stts = "Belum",
        .stts_daftar = pasien.status_daftar,
        .status_lanjut = "Ralan",
        .kd_pj = pasien.kd_pj,
        .umurdaftar = pasien.umur_tahun,
        .sttsumur = "Th",
        .status_bayar = "Belum Bayar",
        .status_poli = "Lama",
    };
    // The same booking checked in again (a lost receipt screen, a second kiosk at the same
    // moment) gets the visit it already has; decided under the day's lock, so only one of
    // two simultaneous check-ins writes.
    bool repeated = false;
    const EarlierVisit earlier = [&repeated](db::Session& session, const db::RegPeriksaInsert& v)
        -> std::expected<std::optional<db::RegPeriksaInsert>, std::string> {
        auto visit = db::find_visit_of_day(session, v.no_rkm_medis, v.tgl_registrasi, v.kd_dokter,
                                           v.kd_poli);
        if (!visit) return std::unexpected(visit.error().message);
        if (!*visit) return std::nullopt;
        repeated = true;
        db::RegPeriksaInsert same = v;
        same.no_rawat = (*visit)->no_rawat;
        same.no_reg = (*visit)->no_reg;
        same.jam_reg = (*visit)->jam_reg;
        return same;
    };
    auto visit = register_numbered_visit(
        *pool, config.database.database, row,
        [](const db::RegPeriksaInsert& v) {
            common::log_out("[VESTRA-BACKEND] Generate No. Rawat: {}, No. Reg: {}", v.no_rawat,
                            v.no_reg);
        },
        [](db::Session& session, const db::RegPeriksaInsert& v) {
            return db::mark_booking_terdaftar(session, v.no_rkm_medis, v.kd_dokter, v.kd_poli);
        },
        earlier);
    if (!visit) return std::unexpected(visit.error());
    if (repeated) {
        common::log_out(
            "[VESTRA-BACKEND] ℹ️ Pasien RM {} sudah terdaftar hari ini di poli {} dengan "
            "dokter "
            "{}: No. Rawat {}, No. Reg {}. Tiket kunjungan itu diberikan lagi.",
            visit->no_rkm_medis, visit->kd_poli, visit->kd_dokter, visit->no_rawat, visit->no_reg);
    }
    // 13
    const printing::TicketPrintData ticket =
        visit_ticket(config, pasien,
                     {visit->no_rawat, visit->no_reg, tgl_registrasi, visit->jam_reg, poli->name,
                      dokter->name, pasien.png_jawab});
    // 14, 15
    hand_out_ticket(ticket, config,
                    "[VESTRA-BACKEND] ℹ️ Auto-print check-in umum nonaktif (paperless mode). "
                    "Melewati pencetakan otomatis.");
    common::log_out("[VESTRA-BACKEND] ✅ Sukses check-in UMUM untuk {}", pasien.nm_pasien);
    return ticket;
}

}  // namespace kps::checkin
