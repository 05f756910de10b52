// The admission desk's queue server: how many patients are waiting, and taking the next
// number (which, with automatic printing on, also prints the admission ticket).
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "config/app_config.h"
#include "printing/antrian_loket_ticket.h"

namespace kps::printing {

// `sistem_antrian_url` exactly as stored (the build's default when absent), without the
// trailing slashes.
std::string queue_server_base(const config::AppConfig& config);

// The number of waiting patients; 0 for any JSON reply that is not a success with a list.
std::expected<std::int64_t, std::string> count_waiting(const config::AppConfig& config);

// Takes the next number and, when `hospital.auto_print_barcode` is on, starts the print
// thread for its admission ticket without waiting for it.
std::expected<AntrianLoketTicket, std::string> take_queue_number(const config::AppConfig& config);

// The commands: each loads the configuration afresh.
std::expected<std::int64_t, std::string> get_total_antrian_loket_cmd();
std::expected<AntrianLoketTicket, std::string> ambil_antrian_loket_cmd();

}  // namespace kps::printing
