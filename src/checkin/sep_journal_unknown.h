// Inserts of the SEP journal whose outcome is unknown (the kiosk ended before the insurer's
// reply was read, or the reply could not be read): the SEP may exist at the insurer. One is
// settled once an SEP of its own patient is found recorded on its visit, its lines kept in
// sep_journal.settled; one whose day has passed without that goes, whole, to
// sep_journal.unresolved for staff. The kiosk never removes anything from either file.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checkin/sep_journal.h"
#include "checkin/sep_journal_records.h"
#include "db/queries/registrations.h"
#include "db/queries/visit_of_day.h"
#include "db/session.h"

namespace kps::checkin {

// Whether the write-back has something to do for the record: an unknown outcome whose visit
// can be looked at, or whose day (YYYY-MM-DD, before `today`; a day not so written never
// passes) has passed.
bool unknown_to_resolve(const SepRecord& record, std::string_view today);

// What an on-site intent notes as `seps_before`: the SEPs recorded on the patient's visits of
// the day with the doctor and clinic of `visit`, whatever the visits' status (a cancelled visit
// may be taken up again), and the issued SEPs of the card in the
// journal (written back later, they may land on those visits). None when the visits cannot
// be read.
std::optional<std::vector<std::string>> onsite_seps_before(db::Session& session,
                                                           const db::RegPeriksaInsert& visit,
                                                           const std::vector<SepRecord>& journal,
                                                           std::string_view no_kartu);

// What the write-back does with an unknown outcome.
struct UnknownVerdict {
    enum class Kind {
        Stays,       // nothing found yet, and its day has not passed (or its card is busy)
        Settled,     // an SEP of its own patient is recorded for its visit: `found`
        Unresolved,  // its day has passed without that
    };
    Kind kind = Kind::Stays;
    db::VisitSep found;
    bool looked_up = false;  // Unresolved: whether its visit was looked at
};

// Under the card's lock (a card whose check-in is running is left to it): a record is settled
// when its visit has an SEP row of the record's own patient, the row carrying the record's card
// and record number (Mobile JKN: on the booking's visit, while that visit is still the
// patient's and not cancelled; on site: on the patient's visits of that day with that doctor
// and clinic, leaving out the SEPs they could hold before the intent); otherwise a record whose
// day has passed is unresolved. Fails with the database's text, the record left as it is.
std::expected<UnknownVerdict, std::string> judge_unknown_outcome(db::Session& session,
                                                                 std::string_view database,
                                                                 const SepRecord& record,
                                                                 std::string_view today);

// The line that follows a settled record's lines in sep_journal.settled: the SEP and the visit
// it was settled on.
common::Json settled_entry(const SepRecord& record, const db::VisitSep& found);

// The log lines of a verdict once the write-back has taken the record out of the journal (or
// could not, when the record stays there).
void report_verdict(const SepRecord& record, const UnknownVerdict& verdict,
                    const SepJournalTakenOut& taken);

// A line for an unknown outcome whose day (tanggal) is not YYYY-MM-DD: it cannot pass, so the
// record stays in the journal until staff look at it.
void report_unreadable_date(const SepRecord& record);

// The start-up's one line on sep_journal.unresolved: how many inserts it holds, when any.
void report_unresolved_outcomes();

}  // namespace kps::checkin
