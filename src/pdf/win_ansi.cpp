#include "pdf/win_ansi.h"

#include <array>
#include <utility>

#include "pdf/utf8.h"

namespace kps::pdf {
namespace {

// The characters of bytes 0x80..0x9F; the other bytes from 0xA0 on equal their Latin-1 value.
constexpr std::array<std::pair<char32_t, unsigned char>, 27> high_block = {{
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
}};

char win_ansi_byte(const Utf8Char& c) {
    if (!c.valid) return '?';
    if (c.value >= 0x20 && c.value <= 0x7E) return static_cast<char>(c.value);
    if (c.value >= 0xA0 && c.value <= 0xFF) return static_cast<char>(c.value);
    for (const auto& [value, byte] : high_block) {
        if (value == c.value) return static_cast<char>(byte);
    }
    return '?';
}

}  // namespace

std::string to_win_ansi(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const Utf8Char c = decode_utf8_at(utf8, at);
        bytes.push_back(win_ansi_byte(c));
        at += c.size;
    }
    return bytes;
}

}  // namespace kps::pdf
