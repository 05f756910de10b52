// The reply of taking an admission-queue number, and the ticket printed for it.
#pragma once

#include <cstdint>
#include <string>

#include "common/json.h"
#include "common/local_clock.h"
#include "config/app_config.h"
#include "printing/ticket_print_data.h"

namespace kps::printing {

struct AntrianLoketTicket {
    std::string nomor_antrian;    // as the queue server sent it
    std::int64_t total_menunggu;  // the server's count, 1 when it sent none usable
    std::string created_at;       // the server's time, else the kiosk's in RFC 3339
    std::string tanggal_format;   // "Wednesday, 04 March 2026"
    std::string jam_format;       // "09:05"

    bool operator==(const AntrianLoketTicket&) const = default;
};

void to_json(common::Json& json, const AntrianLoketTicket& ticket);

// The admission ticket for `nomor`: the hospital's name and address from the configuration,
// the date and the time from their own readings of the clock.
TicketPrintData admission_ticket(const config::AppConfig& config, const std::string& nomor,
                                 common::ClockReading date_reading,
                                 common::ClockReading time_reading);

}  // namespace kps::printing
