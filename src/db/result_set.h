// What a statement sends and receives: parameters bound to "?" placeholders, and the rows of
// a result set with each value kept in the kind the server declared for its column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kps::db {

// One "?" parameter. Texts are referenced, not copied: they must outlive the statement call.
using Param = std::variant<std::string_view, double, std::int32_t, std::int64_t>;

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// One value of a result row, classified by the column's declared type.
struct Cell {
    enum class Kind {
        Null,
        Text,      // a character column (CHAR, VARCHAR, TEXT, ENUM, SET) in a real character set
        Bytes,     // a binary string column
        Signed,    // a signed integer column
        Unsigned,  // an unsigned integer column
        Date,      // a DATE column
        Other,     // anything else (decimal, floating point, time, date-time, bit...)
    };
    Kind kind = Kind::Null;
    std::string text;  // Text and Bytes
    std::int64_t signed_value = 0;
    std::uint64_t unsigned_value = 0;
    CalendarDate date;
};

struct ResultSet {
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> rows;
};

}  // namespace kps::db
