#include "common/text_excerpt.h"

namespace kps::common {
namespace {

// The length of the UTF-8 sequence starting at `i`, or 0 when it is malformed.
std::size_t sequence_length(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80           ? 1
                          : (b >> 5) == 0x6  ? 2
                          : (b >> 4) == 0xE  ? 3
                          : (b >> 3) == 0x1E ? 4
                                             : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    }
    return n;
}

}  // namespace

std::string text_excerpt(std::string_view text, std::size_t limit) {
    std::string out;
    out.reserve(std::min(text.size(), limit * 2));
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (count == limit) {
            out += "…";
            break;
        }
        const std::size_t n = sequence_length(text, i);
        const auto b = static_cast<unsigned char>(text[i]);
        if (n == 0) {
            out += "\uFFFD";
            ++i;
        } else if (b < 0x20 || b == 0x7F) {
            out.push_back(' ');
            ++i;
        } else if (n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            out.push_back(' ');  // C1 control
            i += 2;
        } else {
            out.append(text, i, n);
            i += n;
        }
        ++count;
    }
    return out;
}

}  // namespace kps::common
