#include "checkin/booking_identifier.h"

#include <array>

#include "common/unicode_trim.h"

namespace kps::checkin {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::string normalize_booking_identifier(std::string_view raw) {
    const std::string_view trimmed = common::trim_unicode(raw);
    constexpr std::array<std::string_view, 3> kLabels = {"NO. ", "NO.", "NO "};
    for (const std::string_view label : kLabels) {
        if (starts_with_ignoring_case(trimmed, label)) {
            return std::string(common::trim_unicode(trimmed.substr(label.size())));
        }
    }
    return std::string(trimmed);
}

}  // namespace kps::checkin
