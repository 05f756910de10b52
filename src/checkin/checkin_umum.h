// The self-pay check-in: a self-paying patient's booking for today becomes a registered
// outpatient visit with its ticket. No insurer and no per-patient lock are involved. A patient
// who already has today's visit with that doctor and clinic gets that visit's ticket again,
// and nothing is written.
#pragma once

#include <expected>
#include <string>

#include "printing/ticket_print_data.h"

namespace kps::checkin {

// The body of `process_checkin_umum`, with the arguments exactly as the page sent them.
std::expected<printing::TicketPrintData, std::string> run_checkin_umum(
    const std::string& no_rkm_medis, const std::string& kd_dokter, const std::string& kd_poli);

}  // namespace kps::checkin
