#include "checkin/phone_number.h"

#include "config/app_config.h"

namespace kps::checkin {
namespace {

// The candidate normalised when it has 10 to 13 digits; the first 13 digits of a longer
// number when `cut_long` (every longer number begins with "0" after normalisation).
std::string usable(std::string_view candidate, bool cut_long) {
    std::string p = normalize_phone_number(candidate);
    if (p.size() >= 10 && p.size() <= 13) return p;
    if (cut_long && p.size() > 13 && p.starts_with('0')) return p.substr(0, 13);
    return {};
}

}  // namespace

std::string keep_ascii_digits(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    return digits;
}

std::string normalize_phone_number(std::string_view text) {
    const std::string d = keep_ascii_digits(text);
    const std::size_t n = d.size();
    if (n < 2) return d;
    if (d.starts_with("62") && n > 10) return "0" + d.substr(2);
    if (n < 4) return d;
    if (d.starts_with("0062") && n > 12) return "0" + d.substr(4);
    if (!d.starts_with('0') && n >= 9) return "0" + d;
    return d;
}

std::string choose_phone_number(std::string_view first, std::string_view second,
                                std::string_view third) {
    if (std::string p = usable(first, true); !p.empty()) return p;
    if (std::string p = usable(second, true); !p.empty()) return p;
    if (std::string p = usable(third, false); !p.empty()) return p;
    return config::fallback_phone_number();
}

}  // namespace kps::checkin
