#include "pdf/utf8.h"

namespace kps::pdf {

Utf8Char decode_utf8_at(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t size = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return {0xFFFD, 1, false};
    }
    if (at + size > text.size()) return {0xFFFD, 1, false};
    for (std::size_t i = 1; i < size; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) return {0xFFFD, 1, false};
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {0xFFFD, 1, false};
    }
    return {value, size, true};
}

char32_t utf8_char_at(std::string_view text, std::size_t index) {
    std::size_t at = 0;
    for (std::size_t n = 0; at < text.size(); ++n) {
        const Utf8Char c = decode_utf8_at(text, at);
        if (n == index) return c.value;
        at += c.size;
    }
    return 0;
}

}  // namespace kps::pdf
