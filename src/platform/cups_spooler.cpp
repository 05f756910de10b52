// The spooler on CUPS through libcups, over the per-thread default connection, so several
// threads may print at once.
#include <cups/cups.h>

#include <memory>

#include "platform/spooler.h"

namespace kps::platform {
namespace {

struct DestFree {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestFree>;

DestPtr named_dest(const char* name) {
    return DestPtr(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name, nullptr));
}

class CupsSpooler final : public Spooler {
  public:
    std::optional<std::string> default_printer() const override {
        // The user's default (LPDEST, PRINTER, lpoptions, then the server's) when it exists;
        // otherwise the name the environment or the server gives, even if it cannot be opened,
        // so that a failure can name it.
        if (DestPtr dest = named_dest(nullptr)) return std::string(dest->name);
        if (const char* name = cupsGetDefault2(CUPS_HTTP_DEFAULT); name && *name) {
            return std::string(name);
        }
        return std::nullopt;
    }

    bool can_open(std::string_view printer) const override {
        return named_dest(std::string(printer).c_str()) != nullptr;
    }

    std::expected<std::size_t, SpoolFailure> submit_raw(std::string_view printer,
                                                        std::string_view title,
                                                        std::string_view bytes) const override {
        const std::string name(printer);
        const std::string job_title(title);
        const int job =
            cupsCreateJob(CUPS_HTTP_DEFAULT, name.c_str(), job_title.c_str(), 0, nullptr);
        if (job <= 0) return std::unexpected(SpoolFailure::DocumentRefused);
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.c_str(), job, job_title.c_str(),
                              CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
            cupsCancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), job, 0);
            return std::unexpected(SpoolFailure::DocumentRefused);
        }
        const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) ==
                             HTTP_STATUS_CONTINUE;
        const bool accepted =
            cupsFinishDocument(CUPS_HTTP_DEFAULT, name.c_str()) <= IPP_STATUS_OK_CONFLICTING;
        if (!written || !accepted) {
            // A ticket cut short would print garbage or leave the printer mid-command.
            cupsCancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), job, 0);
            return std::unexpected(SpoolFailure::DataRefused);
        }
        return bytes.size();
    }
};

}  // namespace

const Spooler& system_spooler() {
    static const CupsSpooler spooler;
    return spooler;
}

}  // namespace kps::platform
