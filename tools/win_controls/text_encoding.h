// Texts cross the pipe as UTF-8 and live on the Windows side as UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kps::win_controls {

// None when `text` is not valid UTF-8. The result is allocated once, at its final size, so a
// caller that wipes it wipes the only copy.
std::optional<std::wstring> wide_from_utf8(std::string_view text);

// One field of a reply line: UTF-8, with tabs and line breaks turned into blanks so the field
// cannot split the line.
std::string reply_field(std::wstring_view text);

// ASCII letters lower-cased, others unchanged.
std::string lower_ascii(std::string_view text);

}  // namespace kps::win_controls
