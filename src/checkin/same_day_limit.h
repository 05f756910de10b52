// At most one ordinary outpatient SEP and three emergency SEPs per participant and day,
// counted from the hospital's SEP table.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "db/db_pool.h"
#include "db/session.h"

namespace kps::checkin {

// Refuses with the page's text when the card already has its SEPs of that kind on `tanggal`
// (YYYY-MM-DD). An SEP counts as emergency when its clinic is named "…darurat…" or coded
// "…igd…". `unrecorded` adds the SEPs of that card, day and kind that were issued but are not
// in the table yet (the kiosk's journal). A database that cannot answer allows the SEP here:
// this early look only spares the insurer's requests; the check under the locks decides.
std::expected<void, std::string> check_same_day_sep_limit(const db::DbPool& pool,
                                                          std::string_view no_kartu,
                                                          std::string_view tanggal,
                                                          bool is_emergency,
                                                          std::int64_t unrecorded = 0);

// The same on the session that holds the check-in's locks, just before the SEP is asked for:
// a count that cannot run refuses with "Gagal menghitung SEP hari ini di database SIMRS:
// {cause}", since an SEP issued past the limit cannot be taken back.
std::expected<void, std::string> check_same_day_sep_limit(db::Session& session,
                                                          std::string_view no_kartu,
                                                          std::string_view tanggal,
                                                          bool is_emergency,
                                                          std::int64_t unrecorded);

}  // namespace kps::checkin
