#include "printing/raw_print.h"

#include <fmt/format.h>

#include "common/log.h"
#include "common/unicode_trim.h"

namespace kps::printing {
namespace {

constexpr std::string_view kDocumentName = "Struk Kerovana Sulvaki";

}  // namespace

std::expected<void, std::string> print_raw_to_printer(const platform::Spooler& spooler,
                                                      std::string_view printer_name,
                                                      std::string_view data) {
    std::string chosen(common::trim_unicode(printer_name));
    if (chosen.empty()) {
        auto fallback = spooler.default_printer();
        if (!fallback)
            return std::unexpected("Tidak ada printer default yang terpasang di Windows.");
        chosen = std::move(*fallback);
    }

    std::string in_use = chosen;
    if (!spooler.can_open(chosen)) {
        auto fallback = spooler.default_printer();
        if (!fallback) {
            return std::unexpected(fmt::format("Printer '{}' tidak ditemukan di Windows.", chosen));
        }
        if (*fallback == chosen) {
            return std::unexpected(
                fmt::format("Printer '{}' tidak dapat dibuka di Windows.", chosen));
        }
        if (!spooler.can_open(*fallback)) {
            return std::unexpected(fmt::format(
                "Printer '{}' maupun printer default '{}' tidak dapat dibuka.", chosen, *fallback));
        }
        common::log_out(
            "[PRINTER] ⚠️ Printer '{}' tidak ditemukan, beralih ke printer default: '{}'",
            chosen, *fallback);
        in_use = std::move(*fallback);
    }

    auto sent = spooler.submit_raw(in_use, kDocumentName, data);
    if (!sent) {
        if (sent.error() == platform::SpoolFailure::DocumentRefused) {
            return std::unexpected(fmt::format(
                "Gagal memulai antrean cetak (StartDocPrinterW) pada printer '{}'", in_use));
        }
        return std::unexpected(fmt::format("Gagal mengirim data cetak ke printer '{}'", in_use));
    }
    if (*sent == 0) {
        return std::unexpected(fmt::format("Gagal mengirim data cetak ke printer '{}'", in_use));
    }
    common::log_out("[PRINTER] ✅ Berhasil mengirim {} bytes ke printer '{}'", *sent, in_use);
    return {};
}

}  // namespace kps::printing
