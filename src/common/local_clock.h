// Readings of the local clock and their texts (tickets, queue records, dates of requests).
#pragma once

#include <chrono>
#include <string>

namespace kps::common {

using ClockReading = std::chrono::system_clock::time_point;

// `format` as strftime writes it in the local time zone, e.g. "%Y-%m-%d" or "%H:%M:%S".
std::string local_text(ClockReading when, const char* format);

// RFC 3339 in local time with the offset as "+07:00" and as many fraction digits as the
// reading needs (none, 3, 6 or 9): 2026-03-04T09:05:07+07:00, 2026-03-04T09:05:07.250+07:00.
std::string local_rfc3339(ClockReading when);

// "%A, %d %B %Y" with English weekday and month names whatever the system language:
// "Wednesday, 04 March 2026".
std::string local_long_date(ClockReading when);

}  // namespace kps::common
