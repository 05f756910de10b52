// Looking up a participant's insurance card number (pasien.no_peserta) from whatever
// identifier a patient brings to the kiosk, for the biometric status check.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "db/db_pool.h"

namespace kps::db {

// The no_peserta of the first patient whose card number, record number (as stored or
// left-padded with zeros to six characters) or national identity number is `identifier`.
// None when no patient matches or the value is not a text.
std::expected<std::optional<std::string>, std::string> find_no_peserta_by_identifier(
    const DbPool& pool, std::string_view identifier);

// The no_peserta of the patient of the visit `no_rawat`; none as above.
std::expected<std::optional<std::string>, std::string> find_no_peserta_by_no_rawat(
    const DbPool& pool, std::string_view no_rawat);

}  // namespace kps::db
