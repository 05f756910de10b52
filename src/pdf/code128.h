// Code 128 in code set B, as printed under the SEP heading: one symbol value per byte, so a
// scanner reads back exactly the SEP number (bytes outside blank..'~' read as blanks).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kps::pdf {

// The bar and space pattern of symbol value 0..106: '1' a dark module, '0' a light one.
std::string_view code128_pattern(int value);

// Start B, one value per byte, the check value, stop.
std::vector<int> code128b_values(std::string_view text);

// The modules of the whole symbol, start pattern to stop pattern, without quiet zone.
std::string code128b_modules(std::string_view text);

}  // namespace kps::pdf
