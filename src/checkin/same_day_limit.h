// At most one ordinary outpatient SEP and three emergency SEPs per participant and day,
// counted from the hospital's SEP table.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "db/db_pool.h"

namespace kps::checkin {

// Refuses with the page's text when the card already has its SEPs of that kind on `tanggal`
// (YYYY-MM-DD). An SEP counts as emergency when its clinic is named "…darurat…" or coded
// "…igd…". A database that cannot answer allows the SEP.
std::expected<void, std::string> check_same_day_sep_limit(const db::DbPool& pool,
                                                          std::string_view no_kartu,
                                                          std::string_view tanggal,
                                                          bool is_emergency);

}  // namespace kps::checkin
