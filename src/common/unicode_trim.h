// Trimming of Unicode white space (the White_Space property: ASCII blanks and line ends, NEL,
// no-break and ideographic spaces, the typographic spaces, line and paragraph separators).
#pragma once

#include <string_view>

namespace kps::common {

// `text` (UTF-8) without white space at either end; bytes that are not UTF-8 are kept.
std::string_view trim_unicode(std::string_view text);

}  // namespace kps::common
