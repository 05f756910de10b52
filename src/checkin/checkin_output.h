// What every check-in hands out at its end: the texts its ticket and SEP page share, and the
// start of the SEP document and ticket print threads.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "config/app_config.h"
#include "db/queries/patients.h"
#include "pdf/sep_print_data.h"
#include "printing/ticket_print_data.h"

namespace kps::checkin {

// The line that opens and closes the log of an SEP check-in.
inline constexpr std::string_view kBanner =
    "[VESTRA-BACKEND] ========================================================";

// Writes "[VESTRA-BACKEND] ❌ {text}" to standard error; the text is the check-in's failure.
std::unexpected<std::string> refuse(std::string text);

// What a ticket tells of one visit.
struct TicketVisit {
    std::string no_rawat;
    std::string no_reg;
    std::string tgl_registrasi;
    std::string jam_reg;
    std::string poli;
    std::string dokter;
    std::string penjab;
};

// The registration ticket of `patient`'s visit under the hospital's name and address (with
// birth date, sex and the age as "{years} Th {months} Bl {days} Hr" always present); its SEP,
// referral and diagnosis lines absent.
printing::TicketPrintData visit_ticket(const config::AppConfig& config,
                                       const db::PatientRow& patient, TicketVisit visit);

// An outpatient SEP page with what every check-in's page shares: the SEP number and date (also
// the signature date), "Rawat Jalan", no referring clinic, the entitled class as "Kelas 1" to
// "Kelas 3" (another code unchanged), the guarantor, the print time and count, and the hospital's
// name and city.
pdf::SepPrintData outpatient_sep_page(const config::AppConfig& config, std::string_view no_sep,
                                      std::string_view tgl_sep, std::string_view kls_rawat_hak);

// Starts the detached SEP document thread with the page and a copy of the SEP folder.
void start_sep_document(pdf::SepPrintData page, const config::AppConfig& config);

// With automatic printing on, starts the detached print thread with a copy of the ticket and
// of the printer name; otherwise writes `paperless_line` to standard output.
void hand_out_ticket(const printing::TicketPrintData& ticket, const config::AppConfig& config,
                     std::string_view paperless_line);

}  // namespace kps::checkin
