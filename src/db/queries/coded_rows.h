// A doctor or a clinic looked up by the code a caller sent: the code as the hospital
// database stores it (its comparison ignores letter case, accents and trailing blanks, so
// "d002", "D002 " and "D002" find one row) and the name.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "db/db_pool.h"

namespace kps::db {

struct CodedRow {
    std::string code;
    // None when the stored name is NULL or not text.
    std::optional<std::string> name;
};

// None when no row has the code, or when the code holds characters the table cannot store
// (asked without a statement); the client's text when the statement fails.
std::expected<std::optional<CodedRow>, std::string> find_doctor_by_code(const DbPool& pool,
                                                                        std::string_view code);
std::expected<std::optional<CodedRow>, std::string> find_clinic_by_code(const DbPool& pool,
                                                                        std::string_view code);

}  // namespace kps::db
