#include "app/unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <vector>

#include "common/unicode_trim.h"

namespace kps::app {
namespace {

constexpr UChar32 kReplacement = 0xFFFD;

std::u16string to_utf16(std::string_view text) {
    if (text.empty()) return {};
    // UTF-8 never needs more UTF-16 units than bytes.
    std::u16string out(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), kReplacement, nullptr, &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<size_t>(length));
    return out;
}

std::string to_utf8(std::u16string_view text) {
    if (text.empty()) return {};
    std::string out(text.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), kReplacement, nullptr, &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<size_t>(length));
    return out;
}

}  // namespace

std::string trim_unicode(std::string_view text) {
    return std::string(common::trim_unicode(text));
}

std::string lower_unicode(std::string_view text) {
    const std::u16string units = to_utf16(text);
    if (units.empty()) return {};
    // Full lower-casing grows a text by at most three units per unit (U+0130 gives two).
    std::u16string out(units.size() * 3, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToLower(out.data(), static_cast<int32_t>(out.size()), units.data(),
                                        static_cast<int32_t>(units.size()), "", &status);
    if (U_FAILURE(status)) return to_utf8(units);
    out.resize(static_cast<size_t>(length));
    return to_utf8(out);
}

std::string window_text(std::string_view text, std::size_t max_units) {
    std::u16string units = to_utf16(text);
    if (units.size() > max_units) units.resize(max_units);
    return to_utf8(units);
}

bool is_kiosk_location(std::string_view location) {
    return lower_unicode(trim_unicode(location)) == "kps";
}

}  // namespace kps::app
