// Conversions between the byte, UTF-8 and UTF-16 forms that an insurer reply passes through
// on its way from deciphered bytes to JSON text. Invalid input is replaced, never refused.
#pragma once

#include <string>
#include <string_view>

namespace kps::bpjs {

// `bytes` as UTF-8 text, every invalid sequence replaced by U+FFFD (one per maximal invalid
// subpart, as the Unicode standard recommends).
std::string utf8_lossy(std::string_view bytes);

// UTF-16 code units of valid UTF-8 text (as produced by utf8_lossy).
std::u16string utf8_to_utf16(std::string_view text);

// UTF-8 text of UTF-16 code units, every unpaired surrogate replaced by U+FFFD.
std::string utf16_to_utf8_lossy(std::u16string_view units);

}  // namespace kps::bpjs
