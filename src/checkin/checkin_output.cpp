#include "checkin/checkin_output.h"

#include <fmt/format.h>

#include <chrono>

#include "common/local_clock.h"
#include "common/log.h"
#include "pdf/sep_file.h"
#include "printing/print_ticket.h"

namespace kps::checkin {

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
