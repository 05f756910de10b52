// The operating system's print spooler, as the ticket printer uses it: the default printer's
// name, whether a printer can be opened, and one raw print job handed over whole.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace kps::platform {

// Why a raw job did not get through.
enum class SpoolFailure {
    DocumentRefused,  // the spooler would not start the job
    DataRefused,      // the spooler did not take every byte, or did not accept the finished job
};

class Spooler {
  public:
    virtual ~Spooler() = default;

    // The name of the default printer as the system names it (which need not be a printer that
    // can be opened), or none.
    virtual std::optional<std::string> default_printer() const = 0;

    // True when the named printer exists and can take jobs' data.
    virtual bool can_open(std::string_view printer) const = 0;

    // Sends `bytes` unchanged as one job of raw data titled `title`. On success, the number of
    // bytes the spooler accepted, which is all of them: a job that loses bytes on the way is
    // cancelled and reported as DataRefused.
    virtual std::expected<std::size_t, SpoolFailure> submit_raw(std::string_view printer,
                                                                std::string_view title,
                                                                std::string_view bytes) const = 0;
};

// The spooler of this machine (CUPS; CUPS_SERVER and LPDEST are honoured as usual).
const Spooler& system_spooler();

}  // namespace kps::platform
