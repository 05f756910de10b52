#include "bpjs/text_encoding.h"

#include <cstdint>

namespace kps::bpjs {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            // Runs of ASCII are by far the common case: copy them in one go.
            std::size_t end = i + 1;
            while (end < size && data[end] < 0x80) ++end;
            out.append(bytes.substr(i, end - i));
            i = end;
            continue;
        }
        // Length and the allowed range of the second byte (which excludes overlong forms,
        // surrogates and values above U+10FFFF).
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        if (length == 0) {
            out.append(kReplacement);
            ++i;
            continue;
        }
        std::size_t valid = 1;
        if (i + 1 < size && data[i + 1] >= low && data[i + 1] <= high) {
            valid = 2;
            while (valid < length && i + valid < size && is_continuation(data[i + valid])) ++valid;
        }
        if (valid == length) {
            out.append(bytes.substr(i, length));
        } else {
            out.append(kReplacement);
        }
        i += valid;
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        char32_t cp;
        std::size_t length;
        if (lead < 0x80) {
            cp = lead;
            length = 1;
        } else if (lead < 0xE0) {
            cp = lead & 0x1F;
            length = 2;
        } else if (lead < 0xF0) {
            cp = lead & 0x0F;
            length = 3;
        } else {
            cp = lead & 0x07;
            length = 4;
        }
        if (i + length > size) {
            out.push_back(0xFFFD);
            break;
        }
        for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (data[i + k] & 0x3F);
        i += length;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string utf16_to_utf8_lossy(std::u16string_view units) {
    // At most three bytes a unit (a pair of units makes four), written through a cursor into
    // space that is not cleared first.
    std::string out;
    out.resize_and_overwrite(units.size() * 3, [units](char* start, std::size_t) {
        char* cursor = start;
        const std::size_t size = units.size();
        for (std::size_t i = 0; i < size; ++i) {
            const char16_t unit = units[i];
            char32_t cp = unit;
            if (unit < 0x80) {
                *cursor++ = static_cast<char>(unit);
                continue;
            }
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < size && units[i + 1] >= 0xDC00 &&
                units[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            } else if (unit >= 0xD800 && unit <= 0xDFFF) {
                cp = 0xFFFD;
            }
            if (cp < 0x800) {
                *cursor++ = static_cast<char>(0xC0 | (cp >> 6));
                *cursor++ = static_cast<char>(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                *cursor++ = static_cast<char>(0xE0 | (cp >> 12));
                *cursor++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                *cursor++ = static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                *cursor++ = static_cast<char>(0xF0 | (cp >> 18));
                *cursor++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                *cursor++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                *cursor++ = static_cast<char>(0x80 | (cp & 0x3F));
            }
        }
        return static_cast<std::size_t>(cursor - start);
    });
    return out;
}

}  // namespace kps::bpjs
