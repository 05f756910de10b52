// Writing the journal's SEP records into the hospital database once it accepts them: before
// each SEP check-in and once after start-up.
#pragma once

#include <string_view>

#include "db/db_pool.h"

namespace kps::checkin {

// Writes each SEP record of the journal (a Mobile JKN SEP with its booking status; an on-site
// SEP with its visit, numbered under the day's lock as the check-in does) and removes each one
// written; records the database still refuses stay. Entries of unknown outcome of days before
// `today` are dropped: the same-day limit they stand for has passed. Only one replay runs at
// a time; a call while another runs returns at once.
void replay_sep_journal(const db::DbPool& pool, std::string_view database, std::string_view today);

// The replay once after start-up, on the configured database, when the journal holds entries.
void replay_sep_journal_at_startup();

}  // namespace kps::checkin
