#include "checkin/checkin_umum.h"

#include <fmt/format.h>

#include <chrono>

#include "checkin/checkin_names.h"
#include "checkin/checkin_output.h"
#include "checkin/visit_registration.h"
#include "common/local_clock.h"
#include "common/log.h"
#include "config/app_config.h"
#include "db/queries/bookings.h"
#include "db/queries/patients.h"

namespace kps::checkin {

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
    // 6 to 10: numbered under the day's lock, and the visit and its booking in one
    // transaction, so a failed booking update leaves no visit behind for a retry to double.
    const db::RegPeriksaInsert row{
        .no_reg = "",
        .no_rawat = "",
        .tgl_registrasi = tgl_registrasi,
        .jam_reg = jam_reg,
        .kd_dokter = kd_dokter,
        .no_rkm_medis = no_rm,
        .kd_poli = kd_poli,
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
    auto visit = register_numbered_visit(
        *pool, config.database.database, row,
        [](const db::RegPeriksaInsert& v) {
            common::log_out("[VESTRA-BACKEND] Generate No. Rawat: {}, No. Reg: {}", v.no_rawat,
                            v.no_reg);
        },
        [&](db::Session& session, const db::RegPeriksaInsert&) {
            return db::mark_booking_terdaftar(session, no_rm, kd_dokter, kd_poli);
        });
    if (!visit) return std::unexpected(visit.error());
    // 11 to 13
    const std::string dokter = doctor_name_or_code(*pool, kd_dokter);
    const std::string poli = clinic_name_or_code(*pool, kd_poli);
    const printing::TicketPrintData ticket = visit_ticket(
        config, pasien,
        {visit->no_rawat, visit->no_reg, tgl_registrasi, jam_reg, poli, dokter, pasien.png_jawab});
    // 14, 15
    hand_out_ticket(ticket, config,
                    "[VESTRA-BACKEND] ℹ️ Auto-print check-in umum nonaktif (paperless mode). "
                    "Melewati pencetakan otomatis.");
    common::log_out("[VESTRA-BACKEND] ✅ Sukses check-in UMUM untuk {}", pasien.nm_pasien);
    return ticket;
}

}  // namespace kps::checkin
