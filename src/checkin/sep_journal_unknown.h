// Inserts of the SEP journal whose outcome is unknown (the kiosk ended before the insurer's
// reply was read, or the reply could not be read): the SEP may exist at the insurer. One is
// settled once an SEP of its own patient is found recorded on its visit; one whose day has
// passed without that goes, whole, to sep_journal.unresolved for staff, where the kiosk never
// removes anything.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checkin/sep_journal_records.h"
#include "db/queries/registrations.h"
#include "db/session.h"

namespace kps::checkin {

// Whether the write-back has something to do for the record: an unknown outcome whose visit
// can be looked at, or whose day (YYYY-MM-DD, before `today`) has passed.
bool unknown_to_resolve(const SepRecord& record, std::string_view today);

// What an on-site intent notes as `seps_before`: the SEPs recorded on the patient's visits of
// the day with the doctor and clinic of `visit`, and the issued SEPs of the card in the
// journal (written back later, they may land on those visits). None when the visits cannot
// be read.
std::optional<std::vector<std::string>> onsite_seps_before(db::Session& session,
                                                           const db::RegPeriksaInsert& visit,
                                                           const std::vector<SepRecord>& journal,
                                                           std::string_view no_kartu);

// Under the card's lock (a card whose check-in is running is left to it): a record whose
// visit now has an SEP row of the record's own patient, the row carrying the record's card and
// record number (Mobile JKN: on the booking's visit, while that visit is still the patient's
// and not cancelled; on site: on the patient's visits of that day with that doctor and clinic,
// leaving out the SEPs they could hold before the intent) is settled, with one log line naming
// that SEP, and its lines leave the journal;
// otherwise a record whose day has passed moves to sep_journal.unresolved with one FORENSIK
// AUDIT line. Fails with the database's text, the record left as it is.
std::expected<void, std::string> resolve_unknown_outcome(db::Session& session,
                                                         std::string_view database,
                                                         const SepRecord& record,
                                                         std::string_view today);

// The start-up's one line on sep_journal.unresolved: how many inserts it holds, when any.
void report_unresolved_outcomes();

}  // namespace kps::checkin
