// Walking UTF-8 text by Unicode scalar values. A byte that does not start a well-formed
// sequence counts as one value of its own, reported as invalid.
#pragma once

#include <cstddef>
#include <string_view>

namespace kps::pdf {

struct Utf8Char {
    char32_t value = 0;    // the scalar value; 0xFFFD for an invalid byte
    std::size_t size = 1;  // bytes taken from the text
    bool valid = true;
};

// Decodes the value starting at `text[at]` (`at` < text.size()).
Utf8Char decode_utf8_at(std::string_view text, std::size_t at);

// The value at position `index`, counted in values from 0, or 0 when the text is shorter.
char32_t utf8_char_at(std::string_view text, std::size_t index);

}  // namespace kps::pdf
