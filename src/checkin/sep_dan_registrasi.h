// The on-site registration with SEP: a JKN participant without a Mobile JKN booking gets an
// SEP from the insurer and a registered outpatient visit in one call. The caller sends the
// insurer's SEP insert body under "request" with the patient's record number and the
// hospital's clinic and doctor codes beside it.
#pragma once

#include <expected>
#include <string>

#include "common/json.h"
#include "printing/ticket_print_data.h"

namespace kps::checkin {

// The body of `submit_sep_dan_registrasi`: the ticket record, or the text the caller shows.
std::expected<printing::TicketPrintData, std::string> run_sep_dan_registrasi(
    const common::Json& payload);

}  // namespace kps::checkin
