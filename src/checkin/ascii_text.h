// ASCII case rules of the check-in's text tests (statuses, clinic codes, insurer messages).
#pragma once

#include <string>
#include <string_view>

namespace kps::checkin {

// `text` with the ASCII capitals A-Z lower-cased; every other byte kept.
inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Whether `text` contains `lower_word` (given in lower case) ignoring ASCII case.
inline bool contains_ignoring_ascii_case(std::string_view text, std::string_view lower_word) {
    return ascii_lower(text).find(lower_word) != std::string::npos;
}

}  // namespace kps::checkin
