// The Mobile JKN check-in: a visit booked in the insurer's app (or a BPJS outpatient visit
// registered at the hospital today) becomes a checked-in visit with its SEP recorded, its
// SEP document filed and its ticket printed.
#pragma once

#include <expected>
#include <string>

#include "common/json.h"
#include "printing/ticket_print_data.h"

namespace kps::checkin {

// The body of `process_checkin_mobilejkn`: the ticket record, or the text the page shows.
std::expected<printing::TicketPrintData, std::string> run_checkin_mobilejkn(
    const common::Json& payload);

}  // namespace kps::checkin
