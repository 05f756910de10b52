#include "db/queries/booking_key.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace kps::db {
namespace {

struct Decoded {
    char32_t code;
    std::size_t length;
};

// The code point at the start of `text`; malformed bytes read as themselves, one at a time.
Decoded decode(std::string_view text) {
    const auto b0 = static_cast<unsigned char>(text[0]);
    auto continuation = [&](std::size_t i) -> std::optional<char32_t> {
        if (i >= text.size()) return std::nullopt;
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        return b & 0x3F;
    };
    if (b0 < 0x80) return {b0, 1};
    const std::size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (length == 0) return {b0, 1};
    char32_t code = b0 & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = continuation(i);
        if (!next) return {b0, 1};
        code = (code << 6) | *next;
    }
    return {code, length};
}

// Letters of the scripts a key could plausibly carry: ASCII, Latin supplements and
// extensions, Greek to the Latin extended additions, kana and CJK, Hangul.
bool is_alphabetic(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;
    return (c >= 0x370 && c <= 0x1FFF && c != 0x37E && c != 0x387) ||
           (c >= 0x3041 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3);
}

bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool has_alphabetic(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = decode(text.substr(i));
        if (is_alphabetic(d.code)) return true;
        i += d.length;
    }
    return false;
}

}  // namespace

bool is_placeholder_identifier(std::string_view key) {
    if (key.find_first_not_of('0') == std::string_view::npos) return true;  // empty included
    const bool has_digit = key.find_first_of("0123456789") != std::string_view::npos;
    return !has_digit && !has_alphabetic(key);
}

bool may_be_control_letter(std::string_view key) {
    return key.size() >= 15 && has_alphabetic(key);
}

BookingKeyKind classify_booking_key(std::string_view key,
                                    std::span<const std::string> provider_codes) {
    if (may_be_control_letter(key)) {
        const bool own_prefix =
            std::any_of(provider_codes.begin(), provider_codes.end(), [&](const auto& code) {
                return code.size() >= 4 && key.substr(0, 4) == std::string_view(code).substr(0, 4);
            });
        if (key.find('K') != std::string_view::npos || own_prefix) {
            return BookingKeyKind::ControlLetter;
        }
    }
    if (key.size() == 16 && all_digits(key)) return BookingKeyKind::Nik;
    if (key.size() == 13 && all_digits(key)) return BookingKeyKind::CardNumber;
    if (key.find('/') == std::string_view::npos && key.size() <= 10 && all_digits(key)) {
        return BookingKeyKind::RecordNumber;
    }
    return BookingKeyKind::Other;
}

}  // namespace kps::db
