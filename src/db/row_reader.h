// The one way every query reads its result rows: by column name, never failing. A text read
// gives the column's text, or the empty text when the value is NULL, the column is missing or
// it is not a character column; optional reads give nothing in those cases instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/result_set.h"

namespace kps::db {

class RowReader {
  public:
    RowReader(const ResultSet& result, std::size_t row) : result_(result), row_(row) {}

    std::string text(std::string_view column) const;
    std::optional<std::string> optional_text(std::string_view column) const;
    // A DATE column as YYYY-MM-DD; NULL or a value that is no calendar date gives none.
    std::optional<std::string> optional_date(std::string_view column) const;
    std::string date(std::string_view column) const;
    // A TIME column as HH:MM:SS; NULL or another type gives none.
    std::optional<std::string> optional_time(std::string_view column) const;
    std::string time(std::string_view column) const;
    // A signed integer column whose value fits; anything else gives 0.
    std::int32_t int32(std::string_view column) const;
    std::int64_t int64(std::string_view column) const;

  private:
    const Cell* cell(std::string_view column) const;

    const ResultSet& result_;
    std::size_t row_;
};

}  // namespace kps::db
