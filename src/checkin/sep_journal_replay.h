// Writing the SEPs of the journal into the hospital database (the write-back), and settling or
// moving aside its inserts whose outcome is unknown: before each SEP check-in and once after
// start-up.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "db/db_pool.h"

namespace kps::checkin {

// Reads the journal (failing with its error text when it cannot be read or written: the
// check-ins then issue no SEP, though the SEPs this process holds in memory are written back
// first) and works through it record by record:
// - an SEP number already in `bridging_sep`, on any visit, ends its record with nothing
//   written;
// - a Mobile JKN SEP is written with its booking status, unless its visit has another SEP
//   by then;
// - an on-site SEP goes to the patient's visit of that day with the same doctor and clinic
//   when there is one without an SEP, else to a visit numbered under the day's lock as the
//   check-in does;
// - rows are only ever added, never changed;
// - a record whose card is locked (its check-in is running) is left to that check-in;
// - a record the database refuses stays, with one FORENSIK AUDIT line carrying the
//   database's text, and where its SEP is kept, per kiosk start, and the others are written
//   all the same;
// - an insert the insurer refused leaves the journal;
// - an insert whose outcome is unknown is settled once its visit has an SEP row of its own
//   patient, its lines kept in sep_journal.settled, or moved to sep_journal.unresolved once
//   its day has passed (sep_journal_unknown.h);
// - the records it finished leave the journal together, in one rewrite at its end: a crash
//   before that leaves them to the next write-back, which finds them done and writes nothing
//   twice.
// Only one write-back runs at a time; a call while another runs only reads the journal.
std::expected<void, std::string> replay_sep_journal(const db::DbPool& pool,
                                                    std::string_view database);

// After start-up: the write-back on the configured database, then a FORENSIK AUDIT line for
// each insert still without an outcome (the kiosk ended while the insurer was asked) and one
// line with the number of inserts in sep_journal.unresolved.
void replay_sep_journal_at_startup();

}  // namespace kps::checkin
