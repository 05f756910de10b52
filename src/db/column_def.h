// How the hospital system's tables define their columns, as the server's information_schema
// describes them: what a value must look like for a column to take it.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kps::db {

struct ColumnDef {
    enum class Type { Text, Enum, Date, Other };
    Type type = Type::Other;
    bool nullable = true;
    std::optional<std::size_t> max_chars;  // Text: the longest value, in characters
    std::vector<std::string> enum_values;  // Enum: the allowed values, as declared
    std::string charset;                   // Text and Enum: "latin1", "utf8mb4", ...
};

// One table's columns by name.
using TableColumns = std::map<std::string, ColumnDef, std::less<>>;

}  // namespace kps::db
