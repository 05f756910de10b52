// Unicode text rules shared by the placement test and the pop-up classifier: white space is
// the Unicode White_Space set, lower-casing the full (locale-independent) Unicode mapping.
// Backed by ICU.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kps::app {

// `text` with Unicode white space removed at both ends.
std::string trim_unicode(std::string_view text);

// `text` lower-cased by the full Unicode mapping (one letter may become several).
std::string lower_unicode(std::string_view text);

// `text` as a window-text read would give it: malformed UTF-8 replaced by U+FFFD and cut to at
// most `max_units` UTF-16 code units.
std::string window_text(std::string_view text, std::size_t max_units);

// The placement test: `location` trimmed and lower-cased equals "kps".
bool is_kiosk_location(std::string_view location);

}  // namespace kps::app
