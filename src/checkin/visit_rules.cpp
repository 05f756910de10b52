#include "checkin/visit_rules.h"

#include <charconv>

#include "checkin/checkin_context.h"

namespace kps::checkin {

std::optional<std::int64_t> parse_decimal_i64(std::string_view text) {
    std::string_view digits = text;
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // Parsed with its sign so that the most negative value does not overflow.
    std::string signed_digits = negative ? "-" : "";
    signed_digits += digits;
    std::int64_t value = 0;
    const auto [end, error] =
        std::from_chars(signed_digits.data(), signed_digits.data() + signed_digits.size(), value);
    if (error != std::errc() || end != signed_digits.data() + signed_digits.size()) {
        return std::nullopt;
    }
    return value;
}

std::int64_t visit_type(std::string_view booking_type, std::string_view no_surat,
                        std::string_view kode_ppk) {
    const auto contains = [&](std::string_view part) {
        return booking_type.find(part) != std::string_view::npos;
    };
    if (contains("Kontrol") || booking_type.starts_with('3')) return kKontrol;
    if (!no_surat.empty() && no_surat.starts_with(kode_ppk) &&
        no_surat.find('K') != std::string_view::npos) {
        return kKontrol;
    }
    if (contains("Antar RS") || booking_type.starts_with('4')) return kRujukanAntarRs;
    if (contains("Internal") || booking_type.starts_with('2')) return kRujukanInternal;
    return kRujukanFktp;
}

std::string_view schedule_day_name(unsigned iso_weekday) {
    constexpr std::string_view kNames[] = {"SENIN", "SELASA", "RABU", "KAMIS",
                                           "JUMAT", "SABTU",  "AKHAD"};
    return iso_weekday >= 1 && iso_weekday <= 7 ? kNames[iso_weekday - 1] : kNames[0];
}

}  // namespace kps::checkin
