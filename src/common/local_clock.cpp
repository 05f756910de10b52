#include "common/local_clock.h"

#include <fmt/format.h>

#include <array>
#include <ctime>

namespace kps::common {
namespace {

std::tm local_tm(ClockReading when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return tm;
}

// Nanoseconds past the whole second; to_time_t truncates toward the earlier second.
long long fraction_ns(ClockReading when) {
    const auto since =
        std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch());
    const auto whole = std::chrono::floor<std::chrono::seconds>(since);
    return (since - whole).count();
}

}  // namespace

std::string local_text(ClockReading when, const char* format) {
    const std::tm tm = local_tm(when);
    char buffer[64];
    const size_t length = std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, length);
}

std::string local_rfc3339(ClockReading when) {
    const std::tm tm = local_tm(when);
    std::string text = local_text(when, "%Y-%m-%dT%H:%M:%S");
    const long long ns = fraction_ns(when);
    if (ns != 0) {
        if (ns % 1'000'000 == 0) {
            text += fmt::format(".{:03}", ns / 1'000'000);
        } else if (ns % 1'000 == 0) {
            text += fmt::format(".{:06}", ns / 1'000);
        } else {
            text += fmt::format(".{:09}", ns);
        }
    }
    const long offset_minutes = tm.tm_gmtoff / 60;
    const long magnitude = offset_minutes < 0 ? -offset_minutes : offset_minutes;
    text += fmt::format("{}{:02}:{:02}", offset_minutes < 0 ? '-' : '+', magnitude / 60,
                        magnitude % 60);
    return text;
}

std::string local_long_date(ClockReading when) {
    static constexpr std::array<const char*, 7> kWeekdays = {
        "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static constexpr std::array<const char*, 12> kMonths = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    const std::tm tm = local_tm(when);
    return fmt::format("{}, {:02} {} {}", kWeekdays[tm.tm_wday], tm.tm_mday, kMonths[tm.tm_mon],
                       tm.tm_year + 1900);
}

}  // namespace kps::common
