#include "db/row_reader.h"

#include <fmt/format.h>

#include <limits>

namespace kps::db {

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
    // The zero date and partial dates that some SQL modes allow are not calendar dates.
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
    return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day);
}

std::string RowReader::date(std::string_view column) const {
    return optional_date(column).value_or(std::string());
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
