// LZ-string decompression (the format of the lz-string JavaScript library) in its three text
// forms. The insurer compresses reply payloads with it before enciphering them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kps::bpjs {

// Each form returns the decompressed text (UTF-16 code units as UTF-8, an unpaired surrogate
// replaced by U+FFFD), or nullopt when the stream is not a complete LZ-string stream (it ends
// before the end code, begins with code 3, or refers to a dictionary entry that does not
// exist yet). An empty stream, or one that begins with the end code, yields an empty text.

// The two 6-bit forms read only ASCII characters, so they take the text as UTF-8: every
// non-ASCII character is outside their alphabets and skipped either way.

// 6 bits a character from A-Z a-z 0-9 + - $ (a space reads as +); other characters skipped.
std::optional<std::string> lz_decompress_uri_component(std::string_view text);

// 6 bits a character from A-Z a-z 0-9 + / =; other characters skipped.
std::optional<std::string> lz_decompress_base64(std::string_view text);

// 16 bits a UTF-16 code unit.
std::optional<std::string> lz_decompress_raw(std::u16string_view text);

}  // namespace kps::bpjs
