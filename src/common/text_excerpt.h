// Outside text (an insurer's body) quoted in a log line or a reply: cut to a readable length
// and free of control bytes, so that neither a log reader nor the patient's screen receives
// a binary dump.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kps::common {

// `text` (UTF-8; malformed bytes become U+FFFD) with control characters (C0, DEL, C1) as
// spaces, cut after `limit` characters and then ending in "…".
std::string text_excerpt(std::string_view text, std::size_t limit);

}  // namespace kps::common
