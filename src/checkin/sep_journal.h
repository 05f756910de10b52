// The kiosk's write-ahead journal of SEP inserts: one JSON line per entry in
// KerovanaSulvakiSEP/sep_journal.jsonl of the application-data folder, each synced to disk
// before the kiosk goes on. Before an SEP insert is sent its intent is written (the request
// and the record to keep), and as soon as the reply is read its outcome; an SEP whose record
// is in the hospital database has its lines removed. What the lines mean is read in
// sep_journal_records.h; writing the records back is sep_journal_replay.h.
//
// No torn line swallows another: an append first ends a line that an earlier, cut append left
// without its newline, and an append that fails is cut back to where it began. A line that
// cannot be read is moved to sep_journal.unreadable beside the journal, with a FORENSIK AUDIT
// line, when the journal is next read. An outcome line the journal does not take (a full
// disk) is held in this process's memory until the journal takes it or its insert is done.
// Inserts whose outcome stayed unknown after their day go to sep_journal.unresolved, and those
// settled on an SEP found in the database to sep_journal.settled: files beside the journal
// that the kiosk only ever appends to. Only regular files are opened (sep_journal_file.h),
// and no reader holds a line longer than kLongestSepJournalLine: such a line is unreadable.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace kps::checkin {

// The journal's folder: KerovanaSulvakiSEP under $APPDATA, else $XDG_CONFIG_HOME, else
// $HOME/.config, the first that is an absolute path (an empty or relative value counts as
// unset). Fails with the reason when none is.
std::expected<std::filesystem::path, std::string> sep_journal_folder();
std::expected<std::filesystem::path, std::string> sep_journal_path();

// The longest line a reader of the journal or the files beside it takes in; the kiosk's own
// lines fit well within it, and an append of a longer one is refused.
inline constexpr std::size_t kLongestSepJournalLine = std::size_t{4} << 20;

// Marks an entry read from this process's memory rather than from the journal file.
inline constexpr const char* kHeldInMemory = "in_memory";

// Every entry, oldest first, after creating the folder (each new folder synced into its
// parent) and opening the journal for writing: a journal that could not take an intent now
// fails here, before anything is asked of the insurer. Errors name the file and the cause.
// The entries held in memory follow, marked kHeldInMemory; a held outcome whose intent is in
// the journal is first appended to it again, and once taken it is the journal's own.
std::expected<std::vector<common::Json>, std::string> read_sep_journal();

// Holds an outcome line the journal did not take, with the intent line it belongs to, for the
// rest of this process (see read_sep_journal).
void hold_sep_journal_outcome(const common::Json& intent, const common::Json& outcome);
// The entries held in memory alone, marked kHeldInMemory: what this process still knows when
// the journal itself cannot be read.
std::vector<common::Json> held_sep_journal_entries();

// Appends one entry and syncs it to disk (and the folder when the file is new).
std::expected<void, std::string> append_sep_journal(const common::Json& entry);

// Removes the entries for which `drop` is true, from the journal and then from memory; other
// lines stay as they are. When no line is left the file is emptied in place, otherwise it is
// replaced by a synced rename; a temporary file that an earlier rewrite left goes with it.
std::expected<void, std::string> remove_from_sep_journal(
    const std::function<bool(const common::Json&)>& drop);

// sep_journal.unresolved and sep_journal.settled beside the journal.
std::expected<std::filesystem::path, std::string> sep_journal_unresolved_path();
std::expected<std::filesystem::path, std::string> sep_journal_settled_path();

// What ties a line to its record: the intent's id, or the line itself for a line of the
// earlier form (which has no id).
std::string sep_journal_key(const common::Json& entry);

// What one write-back takes out of the journal, by record (sep_journal_key).
struct SepJournalTakeOut {
    // Done with: their lines go (an SEP recorded in the database, an insert the insurer
    // refused).
    std::set<std::string, std::less<>> finished;
    // Settled on an SEP found in the database: their lines go to sep_journal.settled first,
    // each record's followed by its line here (the SEP and visit it was settled on).
    std::map<std::string, common::Json, std::less<>> settled;
    // Unknown after their day: their lines go to sep_journal.unresolved first.
    std::set<std::string, std::less<>> unresolved;
};

// What became of a take-out: a file beside the journal that did not take its lines (those
// records stay in the journal), and the journal's rewrite.
struct SepJournalTakenOut {
    std::expected<void, std::string> settled;
    std::expected<void, std::string> unresolved;
    std::expected<void, std::string> journal;
};

// Under the journal's lock: appends the lines of the settled and the unresolved records,
// synced, to their files (a line already there is not written twice, so a take-out cut short
// by a crash is done again without doubles; lines held in memory go with them), then removes
// from the journal, in one rewrite, every record whose lines went where they should, and
// then from memory. Other lines stay as they are.
SepJournalTakenOut take_out_of_sep_journal(const SepJournalTakeOut& out);

// Calls `take` with each entry of sep_journal.unresolved (none when it does not exist), read
// as a stream without the journal's lock: memory holds one line at a time, however large the
// file. Lines that cannot be read, or are longer than kLongestSepJournalLine, are left out.
std::expected<void, std::string> read_sep_journal_unresolved(
    const std::function<void(const common::Json&)>& take);

}  // namespace kps::checkin
