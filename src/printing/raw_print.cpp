#include "printing/raw_print.h"

#include <fmt/format.h>

#include "common/log.h"

namespace kps::printing {
namespace {

constexpr std::string_view kDocumentName = "Struk Kerovana Sulvaki";

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
           c == 0x205f || c == 0x3000;
}

// The code point of the UTF-8 sequence at the start of `text` and its length; a byte that
// starts no valid sequence counts as one non-space unit.
std::pair<char32_t, size_t> decode_front(std::string_view text) {
    const auto b0 = static_cast<unsigned char>(text[0]);
    size_t length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xe ? 3 : 0;
    if (length == 0 || length > text.size()) return {0xfffd, 1};
    char32_t c = length == 1 ? b0 : length == 2 ? (b0 & 0x1f) : (b0 & 0x0f);
    for (size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xc0) != 0x80) return {0xfffd, 1};
        c = (c << 6) | (b & 0x3f);
    }
    return {c, length};
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
    while (!text.empty()) {
        const auto [c, length] = decode_front(text);
        if (!is_unicode_space(c)) break;
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        // Every white-space character is at most three bytes long.
        size_t start = text.size() - 1;
        while (start > 0 && text.size() - start < 3 &&
               (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80) {
            --start;
        }
        const auto [c, length] = decode_front(text.substr(start));
        if (start + length != text.size() || !is_unicode_space(c)) break;
        text.remove_suffix(length);
    }
    return text;
}

std::expected<void, std::string> print_raw_to_printer(const platform::Spooler& spooler,
                                                      std::string_view printer_name,
                                                      std::string_view data) {
    std::string chosen(trim_unicode_space(printer_name));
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
