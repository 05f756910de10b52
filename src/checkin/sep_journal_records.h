// What the SEP journal's lines say (see sep_journal.h): each SEP insert is one record, its
// intent line and the outcome line that follows it. Lines of the earlier form, written
// only after the database had refused a record, are read as records too:
//   {"type":"sep", "road", "no_sep", "no_kartu", "tglsep", "no_rawat", "emergency",
//    "bridging_sep":{...}, "booking" | "reg_periksa":{...}}      an issued SEP
//   {"type":"unknown", "no_kartu", "tanggal", "visit", "cause", "request"}
//                                                                an outcome not read
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "db/queries/registrations.h"
#include "db/queries/sep.h"

namespace kps::checkin {

// An SEP insert about to be sent: who it is for and the record to keep (issue_sep adds the
// request).
struct SepIntent {
    std::string road;      // "mobilejkn" or "onsite"
    std::string no_kartu;  // the card and the day the SEP is asked for
    std::string tanggal;   // YYYY-MM-DD
    std::string visit;     // "No. Rawat …" or "No. RM …", for log lines
    std::string no_rawat;  // the Mobile JKN visit; empty on site
    bool emergency = false;
    db::SepRow row;        // bridging_sep without the SEP number (on site: without the visit)
    bool booking = false;  // Mobile JKN: the booking still needs "Checkin"
    std::optional<db::RegPeriksaInsert> reg;  // on site: the visit to write with it
    // On site: the SEPs the patient's visits of that day with that doctor and clinic could
    // already hold when the intent is written (recorded there, or issued and in the journal);
    // none when they could not be read.
    std::optional<std::vector<std::string>> seps_before;
};

// The intent line, with a new id and the time it was written.
common::Json intent_entry(const SepIntent& intent);
// The outcome lines of the intent with that id.
common::Json issued_entry(std::string_view id, std::string_view no_sep);
common::Json refused_entry(std::string_view id, std::string_view text);
common::Json unknown_entry(std::string_view id, std::string_view cause);

struct SepRecord {
    enum class State {
        Issued,   // the insurer gave the SEP number: its record is to be written
        Refused,  // the insurer refused: nothing to write
        Unknown,  // the outcome was not read (or never written): the SEP may exist
    };
    State state = State::Unknown;
    bool has_outcome = false;  // false: the intent without an outcome line
    bool held = false;         // its outcome is in this process's memory, not in the journal
    std::string id;            // the intent's id; empty for a line of the earlier form
    std::string road;
    std::string no_sep;
    std::string cause;  // Unknown: why
    std::string no_kartu;
    std::string tanggal;
    std::string waktu;  // when the intent was written
    std::string visit;
    std::string no_rawat;
    bool emergency = false;
    common::Json request;
    db::SepRow row;  // with the SEP number once issued
    bool booking = false;
    db::RegPeriksaInsert reg;
    std::optional<std::vector<std::string>> seps_before;  // see SepIntent
    std::vector<common::Json> lines;                      // the journal entries that make it
};

std::vector<SepRecord> sep_records(const std::vector<common::Json>& entries);
// Whether `entry` begins a record of its own (an intent, or a line of the earlier form).
bool starts_sep_record(const common::Json& entry);
// Whether `entry` is one of the record's lines.
bool is_line_of(const SepRecord& record, const common::Json& entry);
// What ties the record's lines to it in the journal (sep_journal_key).
std::string record_key(const SepRecord& record);

// The SEP of the journal for a Mobile JKN visit, if any.
std::optional<std::string> journal_sep_of_visit(const std::vector<SepRecord>& records,
                                                std::string_view no_rawat);
// Issued SEPs of a card on a day, of the emergency kind or the other.
std::int64_t journal_sep_count(const std::vector<SepRecord>& records, std::string_view no_kartu,
                               std::string_view tanggal, bool emergency);
// The first insert of that card and day whose outcome is unknown, if any; intents without an
// outcome line only when `with_pending`.
const SepRecord* journal_unknown_outcome(const std::vector<SepRecord>& records,
                                         std::string_view no_kartu, std::string_view tanggal,
                                         bool with_pending = true);

// Whether the same-day limit counts the row as an emergency SEP.
bool is_emergency_sep(const db::SepRow& row);

}  // namespace kps::checkin
