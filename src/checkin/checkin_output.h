// What every check-in hands out at its end: the texts its ticket and SEP page share, and the
// start of the SEP document and ticket print threads.
#pragma once

#include <string>
#include <string_view>

#include "config/app_config.h"
#include "db/queries/patients.h"
#include "pdf/sep_print_data.h"
#include "printing/ticket_print_data.h"

namespace kps::checkin {

// "{years} Th {months} Bl {days} Hr" of the patient's age.
std::string umur_text(const db::PatientRow& patient);

// "Kelas 1", "Kelas 2" or "Kelas 3" for the class codes "1" to "3"; any other text unchanged.
std::string kelas_label(std::string_view kls_rawat_hak);

// The local clock as the SEP page's print time: "%d/%m/%Y %I:%M:%S %p".
std::string waktu_cetak_now();

// Starts the detached SEP document thread with the page and a copy of the SEP folder.
void start_sep_document(pdf::SepPrintData page, const config::AppConfig& config);

// With automatic printing on, starts the detached print thread with a copy of the ticket and
// of the printer name; otherwise writes `paperless_line` to standard output.
void hand_out_ticket(const printing::TicketPrintData& ticket, const config::AppConfig& config,
                     std::string_view paperless_line);

}  // namespace kps::checkin
