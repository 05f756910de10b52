// Hands a finished printer byte stream to the spooler as one raw job, on the configured
// printer or, when that cannot be opened, on the default printer.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/spooler.h"

namespace kps::printing {

// A blank name (after trimming Unicode white space) means the default printer. Logs the
// fallback and the successful send under "[PRINTER]"; failures return their text unlogged.
std::expected<void, std::string> print_raw_to_printer(const platform::Spooler& spooler,
                                                      std::string_view printer_name,
                                                      std::string_view data);

}  // namespace kps::printing
