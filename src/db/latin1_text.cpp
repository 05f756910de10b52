#include "db/latin1_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace kps::db {
namespace {

// The characters the server's Latin-1 holds at the bytes 0x80 to 0x9F (Windows-1252, with
// the five bytes that code page leaves free standing for themselves).
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool held(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return true;
    return std::find(kHighControls.begin(), kHighControls.end(), c) != kHighControls.end();
}

// The next character of `text` from `at`, advancing `at`; none when the bytes there are not
// well-formed UTF-8 (overlong forms and surrogates included).
std::optional<char32_t> next_char(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<std::uint8_t>(text[at + i]);
        if ((byte & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (byte & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    at += length;
    return c;
}

}  // namespace

bool latin1_can_hold(std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        const auto c = next_char(utf8, at);
        if (!c || !held(*c)) return false;
    }
    return true;
}

}  // namespace kps::db
