// The doctor's and the clinic's names that tickets and SEP pages show, looked up by the
// hospital's codes.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "db/db_pool.h"

namespace kps::checkin {

// The name of the doctor or clinic with this code: none when there is no such row; the code
// itself when the name is NULL or not text; the client's text when the statement fails.
std::expected<std::optional<std::string>, std::string> find_doctor_name(const db::DbPool& pool,
                                                                        std::string_view code);
std::expected<std::optional<std::string>, std::string> find_clinic_name(const db::DbPool& pool,
                                                                        std::string_view code);

// The name to print: as above, with the code standing in when the row is missing or the
// statement fails. A name stored as empty text stays empty.
std::string doctor_name_or_code(const db::DbPool& pool, std::string_view code);
std::string clinic_name_or_code(const db::DbPool& pool, std::string_view code);

}  // namespace kps::checkin
