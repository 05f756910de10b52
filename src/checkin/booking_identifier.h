// How a typed or scanned Mobile JKN search text is cleaned before the booking search: blanks
// around it and one leading "No." label go, whatever the letter case.
#pragma once

#include <string>
#include <string_view>

namespace kps::checkin {

// Trims Unicode white space, removes one leading "NO. ", "NO." or "NO " (compared ignoring
// ASCII case, in that order) and trims again: " No. 000987 " gives "000987", "NO. NO. 7" gives
// "NO. 7", "NOMOR7" stays.
std::string normalize_booking_identifier(std::string_view raw);

}  // namespace kps::checkin
