// The kiosk's durable journal of SEPs that exist (or may exist) at the insurer without their
// record in the hospital database: one JSON line per SEP in the application-data folder,
// flushed to disk before the patient is answered. The check-ins count its SEPs as recorded
// ones, so a patient is never sent to the insurer for a second SEP, and write its records into
// the database once it accepts them (sep_journal_replay.h).
//
// Two kinds of entries:
//   {"type":"sep", "road":"mobilejkn"|"onsite", "no_sep", "no_kartu", "tglsep", "no_rawat",
//    "emergency", "bridging_sep":{column: value|null...}, "booking" (mobilejkn),
//    "reg_periksa":{...} (onsite)}                 an issued SEP whose record is not written
//   {"type":"unknown", "no_kartu", "tanggal", "visit", "cause", "request"}
//                                                  an insert whose outcome could not be read
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace kps::checkin {

// sep_journal.jsonl in the kiosk's application-data folder (KerovanaSulvakiSEP).
std::filesystem::path sep_journal_path();

// Appends one entry and flushes it to disk. Fails with a text naming the file and the cause.
std::expected<void, std::string> append_sep_journal(const common::Json& entry);

// Every entry that reads as a JSON object, oldest first. A missing file has none.
std::vector<common::Json> read_sep_journal();

// Rewrites the journal without the entries for which `drop` is true, atomically; lines that
// are not entries are kept. Other writers wait meanwhile.
std::expected<void, std::string> remove_from_sep_journal(
    const std::function<bool(const common::Json&)>& drop);

// The SEP of the journal for a Mobile JKN visit, if any.
std::optional<std::string> journal_sep_of_visit(const std::vector<common::Json>& entries,
                                                std::string_view no_rawat);
// Journal SEPs of a card on a day, of the emergency kind or the other.
std::int64_t journal_sep_count(const std::vector<common::Json>& entries, std::string_view no_kartu,
                               std::string_view tanggal, bool emergency);
// The cause of an insert of that card and day whose outcome is unknown, if any.
std::optional<std::string> journal_unknown_outcome(const std::vector<common::Json>& entries,
                                                   std::string_view no_kartu,
                                                   std::string_view tanggal);

}  // namespace kps::checkin
