// What a statement sends and receives: parameters bound to "?" placeholders, the rows of a
// result set with each value kept in the kind the server declared for its column, the count
// of rows a write changed, and the server's error number when it fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kps::db {

// One "?" parameter. Texts are referenced, not copied: they must outlive the statement call.
// nullptr binds SQL NULL.
using Param = std::variant<std::string_view, double, std::int32_t, std::int64_t, std::nullptr_t>;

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
        Time,      // a TIME column, kept as text "HH:MM:SS" ("-HH:MM:SS" below zero)
        Other,     // anything else (decimal, floating point, date-time, bit...)
    };
    Kind kind = Kind::Null;
    std::string text;  // Text, Bytes and Time
    std::int64_t signed_value = 0;
    std::uint64_t unsigned_value = 0;
    CalendarDate date;
};

struct ResultSet {
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> rows;
    // Rows that a statement without a result (INSERT, UPDATE, DELETE) changed, as the server
    // counts them: an upsert that inserts counts 1, one that updates a row 2, one that leaves
    // the row as it was 0. Zero for statements that return rows.
    std::uint64_t affected_rows = 0;
};

// A failed statement: the server's error number (1062 for a duplicate key, 1292 for a value a
// strict server refuses...), the client library's number for a lost or timed-out session
// (2000-2999), or 0 when the pool itself gave up (no connection within its acquire time-out,
// a wrong parameter count); and the client's own description, unchanged.
struct DbError {
    unsigned code = 0;
    std::string message;
};

// Server error numbers that callers tell apart.
inline constexpr unsigned kErDuplicateEntry = 1062;

}  // namespace kps::db
