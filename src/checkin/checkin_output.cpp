#include "checkin/checkin_output.h"

#include <fmt/format.h>

#include <chrono>

#include "common/local_clock.h"
#include "common/log.h"
#include "pdf/sep_file.h"
#include "printing/print_ticket.h"

namespace kps::checkin {
namespace {

std::string umur_text(const db::PatientRow& patient) {
    return fmt::format("{} Th {} Bl {} Hr", patient.umur_tahun, patient.umur_bulan,
                       patient.umur_hari);
}

std::string kelas_label(std::string_view kls_rawat_hak) {
    if (kls_rawat_hak == "1" || kls_rawat_hak == "2" || kls_rawat_hak == "3") {
        return fmt::format("Kelas {}", kls_rawat_hak);
    }
    return std::string(kls_rawat_hak);
}

std::string waktu_cetak_now() {
    return common::local_text(std::chrono::system_clock::now(), "%d/%m/%Y %I:%M:%S %p");
}

}  // namespace

std::unexpected<std::string> refuse(std::string text) {
    common::log_err("[VESTRA-BACKEND] ❌ {}", text);
    return std::unexpected(std::move(text));
}

printing::TicketPrintData visit_ticket(const config::AppConfig& config,
                                       const db::PatientRow& patient, TicketVisit visit) {
    return printing::TicketPrintData{
        .nama_rs = config.hospital.name,
        .alamat_rs = config.hospital.address,
        .no_rawat = std::move(visit.no_rawat),
        .no_reg = std::move(visit.no_reg),
        .tgl_registrasi = std::move(visit.tgl_registrasi),
        .jam_reg = std::move(visit.jam_reg),
        .no_rkm_medis = patient.no_rkm_medis,
        .nm_pasien = patient.nm_pasien,
        .tgl_lahir = patient.tgl_lahir,
        .jk = patient.jk,
        .umur = umur_text(patient),
        .poli = std::move(visit.poli),
        .dokter = std::move(visit.dokter),
        .penjab = std::move(visit.penjab),
        .no_sep = std::nullopt,
        .no_rujukan = std::nullopt,
        .diagnosa = std::nullopt,
    };
}

pdf::SepPrintData outpatient_sep_page(const config::AppConfig& config, std::string_view no_sep,
                                      std::string_view tgl_sep, std::string_view kls_rawat_hak) {
    pdf::SepPrintData page;
    page.no_sep = no_sep;
    page.tgl_sep = tgl_sep;
    page.jns_rawat = "Rawat Jalan";
    page.poli_perujuk = "-";
    page.kls_hak = kelas_label(kls_rawat_hak);
    page.kls_rawat = "";
    page.penjamin = "BPJS Kesehatan";
    page.waktu_cetak = waktu_cetak_now();
    page.nama_rs = config.hospital.name;
    page.kabupaten = config.hospital.city;
    page.tgl_ttd = tgl_sep;
    page.cetakan_ke = 1;
    return page;
}

void start_sep_document(pdf::SepPrintData page, const config::AppConfig& config) {
    // A thread that cannot be started is logged by the starter; the SEP stays recorded.
    pdf::start_sep_pdf_thread(std::move(page), config.sep_pdf_dir);
}

void hand_out_ticket(const printing::TicketPrintData& ticket, const config::AppConfig& config,
                     std::string_view paperless_line) {
    if (config.hospital.auto_print_barcode) {
        printing::start_ticket_print_thread(ticket, config.printer_name);
    } else {
        common::log_out(paperless_line);
    }
}

}  // namespace kps::checkin
