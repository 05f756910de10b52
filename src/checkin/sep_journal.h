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
// line, when the journal is next read.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/json.h"

namespace kps::checkin {

// The journal's folder: KerovanaSulvakiSEP under $APPDATA, else $XDG_CONFIG_HOME, else
// $HOME/.config, the first that is an absolute path (an empty or relative value counts as
// unset). Fails with the reason when none is.
std::expected<std::filesystem::path, std::string> sep_journal_folder();
std::expected<std::filesystem::path, std::string> sep_journal_path();

// Every entry, oldest first, after creating the folder (each new folder synced into its
// parent) and opening the journal for writing: a journal that could not take an intent now
// fails here, before anything is asked of the insurer. Errors name the file and the cause.
std::expected<std::vector<common::Json>, std::string> read_sep_journal();

// Appends one entry and syncs it to disk (and the folder when the file is new).
std::expected<void, std::string> append_sep_journal(const common::Json& entry);

// Removes the entries for which `drop` is true; other lines stay as they are. When no line
// is left the file is emptied in place, otherwise it is replaced by a synced rename.
std::expected<void, std::string> remove_from_sep_journal(
    const std::function<bool(const common::Json&)>& drop);

}  // namespace kps::checkin
