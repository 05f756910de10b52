#include "config/text_util.h"

#include <fmt/format.h>

#include <cstdint>

namespace kps::config {
namespace {}  // namespace

std::optional<std::string> utf8_fault(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
        const unsigned char lead = b(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t need = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        } else {
            return fmt::format("invalid utf-8 sequence of 1 bytes from index {}", i);
        }
        size_t valid = 1;
        for (size_t k = 1; k <= need; ++k) {
            if (i + k >= bytes.size()) {
                return fmt::format("incomplete utf-8 byte sequence from index {}", i);
            }
            const unsigned char c = b(i + k);
            const bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
            if (!ok) {
                return fmt::format("invalid utf-8 sequence of {} bytes from index {}", valid, i);
            }
            ++valid;
        }
        i += need + 1;
    }
    return std::nullopt;
}

}  // namespace kps::config
