// Small pure rules of the check-in context: decimal numbers as the insurer's queue service
// wants them, the visit type from the booking's text, and the day names of the schedule.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kps::checkin {

// An optional "+" or "-" and then only ASCII digits, without overflow; none otherwise.
std::optional<std::int64_t> parse_decimal_i64(std::string_view text);

// The visit type (1 to 4) from the booking's `jeniskunjungan` text (empty without a booking)
// and the payload's control-letter number, which marks a control visit when it begins with
// the hospital's provider code and contains "K".
std::int64_t visit_type(std::string_view booking_type, std::string_view no_surat,
                        std::string_view kode_ppk);

// The schedule's name of ISO weekday 1 (Monday) to 7 (Sunday): "SENIN" … "AKHAD".
std::string_view schedule_day_name(unsigned iso_weekday);

}  // namespace kps::checkin
