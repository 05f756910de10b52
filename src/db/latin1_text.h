// Whether a text can be compared with the hospital database's columns. Its tables are
// Latin-1 (latin1_swedish_ci); a parameter holding a character outside that set cannot be
// converted, and the server refuses the whole statement ("Illegal mix of collations")
// instead of finding nothing. No such value can be stored there, so a lookup by it finds
// nothing and need not ask.
#pragma once

#include <string_view>

namespace kps::db {

// True when `utf8` is valid UTF-8 and every character is in the server's Latin-1 (which is
// Windows-1252: the ISO-8859-1 letters plus the euro sign, typographic quotes and the like).
bool latin1_can_hold(std::string_view utf8);

}  // namespace kps::db
