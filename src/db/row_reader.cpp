#include "db/row_reader.h"

#include <fmt/format.h>

#include <limits>

namespace kps::db {
namespace {

// Servers in ALLOW_INVALID_DATES mode store the zero date, partial dates and days a month
// does not have (2001-02-30); none of them is a calendar date.
bool is_calendar_date(const CalendarDate& d) {
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1) return false;
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    const int days = d.month == 2 && leap ? 29 : kDays[d.month - 1];
    return d.day <= days;
}

}  // namespace

const Cell* RowReader::cell(std::string_view column) const {
    for (std::size_t i = 0; i < result_.columns.size(); ++i) {
        if (result_.columns[i] == column) return &result_.rows[row_][i];
    }
    return nullptr;
}

std::optional<std::string> RowReader::optional_text(std::string_view column) const {
    const Cell* c = cell(column);
    if (c == nullptr || c->kind != Cell::Kind::Text) return std::nullopt;
    return c->text;
}

std::string RowReader::text(std::string_view column) const {
    return optional_text(column).value_or(std::string());
}

std::optional<std::string> RowReader::optional_date(std::string_view column) const {
    const Cell* c = cell(column);
    if (c == nullptr || c->kind != Cell::Kind::Date) return std::nullopt;
    const CalendarDate& d = c->date;
    if (!is_calendar_date(d)) return std::nullopt;
    return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day);
}

std::string RowReader::date(std::string_view column) const {
    return optional_date(column).value_or(std::string());
}

std::optional<std::string> RowReader::optional_time(std::string_view column) const {
    const Cell* c = cell(column);
    if (c == nullptr || c->kind != Cell::Kind::Time) return std::nullopt;
    return c->text;
}

std::string RowReader::time(std::string_view column) const {
    return optional_time(column).value_or(std::string());
}

std::int64_t RowReader::int64(std::string_view column) const {
    const Cell* c = cell(column);
    if (c == nullptr || c->kind != Cell::Kind::Signed) return 0;
    return c->signed_value;
}

std::int32_t RowReader::int32(std::string_view column) const {
    const std::int64_t value = int64(column);
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace kps::db
