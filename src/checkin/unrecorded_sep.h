// The journal entries of SEPs that the insurer issued, or may have issued, while the hospital
// database could not take their record (see sep_journal.h), and the records read back.
#pragma once

#include <string>
#include <string_view>

#include "common/json.h"
#include "db/queries/registrations.h"
#include "db/queries/sep.h"

namespace kps::checkin {

// A Mobile JKN SEP: its bridging_sep row and whether the booking still needs its check-in
// status.
common::Json mobilejkn_sep_entry(const db::SepRow& row, bool booking);
// An on-site SEP: its bridging_sep row and the visit to number and write with it.
common::Json onsite_sep_entry(const db::SepRow& row, const db::RegPeriksaInsert& visit);
// An insert whose outcome could not be read: `visit` names who it was for, `cause` why.
common::Json unknown_outcome_entry(std::string_view no_kartu, std::string_view tanggal,
                                   std::string_view visit, std::string_view cause,
                                   const common::Json& request);

db::SepRow sep_row_of(const common::Json& entry);
db::RegPeriksaInsert visit_of(const common::Json& entry);

// Whether the same-day limit counts the row as an emergency SEP.
bool is_emergency_sep(const db::SepRow& row);

// Appends the entry to the journal and writes the FORENSIK AUDIT line of `step_tag` naming
// the SEP and the journal; when even the journal cannot take it, the line carries the whole
// entry, the last trace the kiosk keeps.
void journal_unrecorded_sep(const common::Json& entry, std::string_view step_tag);

}  // namespace kps::checkin
