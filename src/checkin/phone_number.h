// Phone numbers sent to the insurer, brought into the Indonesian national form (leading "0",
// 10 to 13 digits) from the many shapes they are stored in.
#pragma once

#include <string>
#include <string_view>

namespace kps::checkin {

// The ASCII digits of `text`, in order.
std::string keep_ascii_digits(std::string_view text);

// "+62 812-3456-7890", "0062…", "812345678…" → "0812…". Never fails.
std::string normalize_phone_number(std::string_view text);

// The first of the candidates that normalises to 10-13 digits (the first two are cut to 13
// when longer), else the build's fallback phone number.
std::string choose_phone_number(std::string_view first, std::string_view second,
                                std::string_view third);

}  // namespace kps::checkin
