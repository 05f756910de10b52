// Fitting the values of a row to the columns of the hospital system's table before the row is
// asked for, so that a write after an SEP was issued cannot be refused for a value's shape:
// text cut to the column's length and kept within its character set, enum and date columns
// given a value they hold or NULL. The definitions are read from the server once per pool, so
// a hospital with wider columns keeps its longer values.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/column_def.h"
#include "db/db_pool.h"

namespace kps::db {

// The columns of `table` in the pool's database, read from information_schema on the pool's
// first call and kept for the pool's lifetime. Fails with the client's text.
std::expected<std::shared_ptr<const TableColumns>, std::string> table_columns(
    const DbPool& pool, std::string_view table);

// How strictly a value must fit.
enum class Fit {
    Loose,  // shaped to fit: cut, replaced, NULL for an unknown enum or date
    Exact,  // the insurer needs it as it is: refused instead of changed
};

// The value `value` as column `column` holds it; nullopt stands for NULL. A value that cannot
// be made to fit (an Exact value that would change, a NOT NULL column without a value it
// takes) fails with a short Indonesian reason naming the column.
std::expected<std::optional<std::string>, std::string> fit_value(std::string_view column,
                                                                 const ColumnDef& def,
                                                                 std::string_view value, Fit fit);

// A date written YYYY-MM-DD, DD-MM-YYYY (or with slashes), optionally followed by a time,
// as YYYY-MM-DD; none when it names no calendar date or reads two ways.
std::optional<std::string> normalised_date(std::string_view text);

}  // namespace kps::db
