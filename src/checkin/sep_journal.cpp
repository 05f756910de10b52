#include "checkin/sep_journal.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

#include "checkin/sep_journal_file.h"
#include "common/log.h"

namespace kps::checkin {
namespace {

namespace fs = std::filesystem;
using common::Json;

constexpr const char* kFolderName = "KerovanaSulvakiSEP";
constexpr const char* kUnresolvedName = "sep_journal.unresolved";
constexpr const char* kSettledName = "sep_journal.settled";

std::string os_failure(const fs::path& path, std::string_view what) {
    return fmt::format("{}: {} ({})", path.string(), what, std::strerror(errno));
}

// A folder's entries (a new file, a rename) reach the disk with the folder's own sync.
std::expected<void, std::string> sync_folder(const fs::path& folder) {
    const Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.open()) return std::unexpected(os_failure(folder, "tidak dapat dibuka"));
    if (::fsync(fd.get()) != 0 && errno != EINVAL) {
        return std::unexpected(os_failure(folder, "tidak dapat disinkronkan"));
    }
    return {};
}

// Creates the folder and the missing ones above it, each synced into its parent, so that a
// journal synced inside it cannot vanish with a folder the disk never recorded.
std::expected<void, std::string> ensure_folder(const fs::path& folder) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = folder; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            return std::unexpected(os_failure(*it, "tidak dapat dibuat"));
        }
        if (auto synced = sync_folder(it->parent_path()); !synced) return synced;
    }
    return {};
}

// The journal's lock: a file of its own beside it (the journal itself is replaced when lines
// are removed), taken with flock so that kiosk processes sharing the folder take turns;
// threads of one process take turns on the mutex first. A lock that cannot be had is an
// error: nothing touches the journal without it.
class JournalLock {
  public:
    static std::expected<JournalLock, std::string> take(const fs::path& journal) {
        JournalLock lock;
        const fs::path path = journal.string() + ".lock";
        auto fd = open_regular(path, O_RDWR | O_CREAT);
        if (!fd) return std::unexpected(fd.error());
        lock.fd_ = std::move(*fd);
        int rc;
        while ((rc = ::flock(lock.fd_.get(), LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (rc != 0) return std::unexpected(os_failure(path, "tidak dapat dikunci"));
        return lock;
    }

  private:
    JournalLock() : guard_(mutex()) {}
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    std::unique_lock<std::mutex> guard_;
    Fd fd_;  // after the guard: the flock ends (close) before the mutex is let go
};

std::expected<void, std::string> write_all(int fd, std::string_view bytes, const fs::path& path) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(os_failure(path, "tidak dapat ditulis"));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// A line of a file read as a stream: its text, or, for a line longer than
// kLongestSepJournalLine, only where it lies in the file (none of it is held in memory).
struct FileLine {
    std::string_view text;
    bool too_long = false;
    off_t start = 0;
    off_t size = 0;
};

// Calls `take` with each line of the file open at `fd` that is not empty, from where the file
// stands: memory holds one line, no longer than kLongestSepJournalLine, at a time.
std::expected<void, std::string> scan_lines(int fd, const fs::path& path,
                                            const std::function<void(const FileLine&)>& take) {
    std::string line;
    bool too_long = false;
    off_t at = 0;
    off_t start = 0;
    const auto line_ends = [&] {
        if (too_long) {
            take({.text = {}, .too_long = true, .start = start, .size = at - start});
        } else if (!line.empty()) {
            take({.text = line});
        }
        line.clear();
        too_long = false;
    };
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(os_failure(path, "tidak dapat dibaca"));
        }
        if (n == 0) break;
        std::string_view chunk(buffer, static_cast<std::size_t>(n));
        while (!chunk.empty()) {
            const std::size_t end = chunk.find('\n');
            const std::string_view part = chunk.substr(0, end);
            if (!too_long && line.size() + part.size() > kLongestSepJournalLine) {
                too_long = true;
                line = std::string();
            }
            if (!too_long) line += part;
            at += static_cast<off_t>(part.size());
            if (end == std::string_view::npos) break;
            line_ends();
            start = ++at;
            chunk.remove_prefix(end + 1);
        }
    }
    line_ends();
    return {};
}

// The journal's lines, for a rewrite that keeps the others as they are. A line too long to be
// read is left to the next read of the journal, which moves it aside; until then the journal
// is not rewritten.
std::expected<std::vector<std::string>, std::string> journal_lines(int fd, const fs::path& path) {
    std::vector<std::string> lines;
    bool too_long = false;
    auto read = scan_lines(fd, path, [&](const FileLine& line) {
        if (line.too_long) {
            too_long = true;
        } else {
            lines.emplace_back(line.text);
        }
    });
    if (!read) return std::unexpected(read.error());
    if (too_long) {
        return std::unexpected(fmt::format("{}: memuat baris yang lebih panjang dari {} byte",
                                           path.string(), kLongestSepJournalLine));
    }
    return lines;
}

std::optional<Json> parse_entry(std::string_view line) {
    Json entry = Json::parse(line, nullptr, false);
    if (entry.is_discarded() || !entry.is_object()) return std::nullopt;
    return entry;
}

// A line as it was read: its entry when it is one. An append of an older kiosk could join
// a cut line and the next entry into one; the entry at its end is recovered, and only the cut
// part before it counts as unreadable.
struct ReadLine {
    std::string text;
    std::optional<Json> entry;
    std::string unreadable;
};

ReadLine read_line(std::string text) {
    ReadLine line{.text = std::move(text), .entry = std::nullopt, .unreadable = {}};
    line.entry = parse_entry(line.text);
    if (line.entry) return line;
    for (std::size_t at = line.text.find('{', 1); at != std::string::npos;
         at = line.text.find('{', at + 1)) {
        if (auto entry = parse_entry(std::string_view(line.text).substr(at))) {
            line.entry = std::move(entry);
            line.unreadable = line.text.substr(0, at);
            return line;
        }
    }
    line.unreadable = line.text;
    return line;
}

fs::path next_path(const fs::path& journal) {
    return journal.string() + ".next";
}

// Replaces the journal by `text`, synced: written beside it, then renamed over it. A rewrite
// that fails takes its temporary file with it; the journal is as it was.
std::expected<void, std::string> replace_journal(const fs::path& path, std::string_view text) {
    const fs::path next = next_path(path);
    auto written = [&]() -> std::expected<void, std::string> {
        const auto fd = open_regular(next, O_WRONLY | O_CREAT | O_TRUNC);
        if (!fd) return std::unexpected(fd.error());
        if (auto all = write_all(fd->get(), text, next); !all) return all;
        if (::fsync(fd->get()) != 0) {
            return std::unexpected(os_failure(next, "tidak dapat disinkronkan"));
        }
        if (::rename(next.c_str(), path.c_str()) != 0) {
            return std::unexpected(os_failure(path, "tidak dapat diganti"));
        }
        return {};
    }();
    if (!written) {
        (void)::unlink(next.c_str());
        return written;
    }
    return sync_folder(path.parent_path());
}

// The journal open at `fd` written anew with `kept`: emptied in place when nothing is kept,
// else replaced. A temporary file that an earlier rewrite left (a crash half-way) goes too.
std::expected<void, std::string> rewrite_journal(int fd, const fs::path& path,
                                                 std::string_view kept) {
    if (kept.empty()) {
        // Emptied in place without a sync: the lines removed belong to finished inserts (an
        // SEP recorded in the database, an insert the insurer refused) or were synced into
        // sep_journal.unresolved or sep_journal.settled first, and should they come back after
        // a crash, reading them again only finds them finished, or already kept there, again.
        if (::ftruncate(fd, 0) != 0) {
            return std::unexpected(os_failure(path, "tidak dapat dikosongkan"));
        }
    } else if (auto replaced = replace_journal(path, kept); !replaced) {
        return replaced;
    }
    (void)::unlink(next_path(path).c_str());
    return {};
}

// Appends what `write` writes to the file at `path`, synced; a write that fails is cut back.
std::expected<void, std::string> append_synced_by(
    const fs::path& path, const std::function<std::expected<void, std::string>(int)>& write) {
    struct stat before {};
    const bool existed = ::stat(path.c_str(), &before) == 0;
    const auto opened = open_regular(path, O_RDWR | O_APPEND | O_CREAT);
    if (!opened) return std::unexpected(opened.error());
    const Fd& fd = *opened;
    struct stat at {};
    if (::fstat(fd.get(), &at) != 0) return std::unexpected(os_failure(path, "tidak dapat dibaca"));
    // A cut line at the end (a full disk, a crash mid-write) is ended first, so that this
    // entry stays a line of its own.
    std::expected<void, std::string> written;
    if (at.st_size > 0) {
        char last = '\n';
        if (::pread(fd.get(), &last, 1, at.st_size - 1) != 1) {
            return std::unexpected(os_failure(path, "tidak dapat dibaca"));
        }
        if (last != '\n') written = write_all(fd.get(), "\n", path);
    }
    if (written) written = write(fd.get());
    if (written && ::fsync(fd.get()) != 0) {
        written = std::unexpected(os_failure(path, "tidak dapat disinkronkan"));
    }
    if (!written) {
        // Cut back to where this append began: no fragment of it is left for the next one.
        (void)::ftruncate(fd.get(), at.st_size);
        return written;
    }
    if (!existed) return sync_folder(path.parent_path());
    return {};
}

std::expected<void, std::string> append_synced(const fs::path& path, std::string_view text) {
    return append_synced_by(path, [&](int fd) { return write_all(fd, text, path); });
}

std::optional<std::string> env_absolute(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0' || fs::path(value).is_relative()) return std::nullopt;
    return std::string(value);
}

std::string text_of(const Json& entry, const char* key) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

Json marked(Json entry) {
    entry[kHeldInMemory] = true;
    return entry;
}

// Outcome lines the journal did not take, each with its intent line, oldest first.
class HeldOutcomes {
  public:
    struct Held {
        Json intent;
        Json outcome;
    };
    void add(Held held) {
        const std::lock_guard lock(mutex_);
        held_.push_back(std::move(held));
    }
    std::vector<Held> all() const {
        const std::lock_guard lock(mutex_);
        return held_;
    }
    void erase_if(const std::function<bool(const Held&)>& gone) {
        const std::lock_guard lock(mutex_);
        std::erase_if(held_, gone);
    }
    void erase_lines(const std::function<bool(const Json&)>& drop) {
        erase_if([&](const Held& h) { return drop(h.intent) || drop(h.outcome); });
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Held> held_;
};

HeldOutcomes& held_outcomes() {
    static HeldOutcomes held;
    return held;
}

// Adds the held outcomes to the journal's `entries`: one whose intent is in the journal is
// appended after it again, and once taken it is the journal's own; the others are read from
// memory, with their intent when the journal no longer has it.
void add_held_outcomes(const fs::path& path, std::vector<Json>& entries) {
    std::set<std::string> intents;
    for (const Json& entry : entries) {
        if (text_of(entry, "type") == "intent") intents.insert(text_of(entry, "id"));
    }
    for (const HeldOutcomes::Held& held : held_outcomes().all()) {
        const std::string id = text_of(held.intent, "id");
        if (!intents.contains(id)) {
            entries.push_back(marked(held.intent));
            entries.push_back(marked(held.outcome));
            continue;
        }
        if (!append_synced(path, held.outcome.dump() + "\n")) {
            entries.push_back(marked(held.outcome));
            continue;
        }
        held_outcomes().erase_if(
            [&](const HeldOutcomes::Held& h) { return text_of(h.intent, "id") == id; });
        common::log_out(
            "[VESTRA-BACKEND] [JURNAL SEP] Hasil insert SEP yang tertahan di memori kiosk kini "
            "tercatat di jurnal SEP kiosk: {}",
            held.outcome.dump());
        entries.push_back(held.outcome);
    }
}

// The journal's lines: those whose entry `pick` takes, and the text of the others.
struct SplitLines {
    std::vector<std::string> picked;
    std::string kept;
};

SplitLines split_journal(std::vector<std::string> lines,
                         const std::function<bool(const Json&)>& pick) {
    SplitLines split;
    for (std::string& line : lines) {
        const auto entry = parse_entry(line);
        if (entry && pick(*entry)) {
            split.picked.push_back(std::move(line));
            continue;
        }
        split.kept += line;
        split.kept += '\n';
    }
    return split;
}

// Lines of the journal that cannot be read: their text, and where in the journal lie those
// too long to be read.
struct Unreadable {
    std::vector<std::string> lines;
    std::vector<FileLine> too_long;
    bool empty() const { return lines.empty() && too_long.empty(); }
};

// Copies the journal's bytes of `line` (open at `from`) to `to`, a line of their own.
std::expected<void, std::string> copy_line(int from, const fs::path& path, const FileLine& line,
                                           int to, const fs::path& aside) {
    char buffer[65536];
    for (off_t at = line.start; at < line.start + line.size;) {
        const auto want = static_cast<std::size_t>(
            std::min<off_t>(static_cast<off_t>(sizeof buffer), line.start + line.size - at));
        const ssize_t n = ::pread(from, buffer, want, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::unexpected(os_failure(path, "tidak dapat dibaca"));
        if (auto written =
                write_all(to, std::string_view(buffer, static_cast<std::size_t>(n)), aside);
            !written) {
            return written;
        }
        at += n;
    }
    return write_all(to, "\n", aside);
}

// Unreadable lines go beside the journal, where staff find them; the journal keeps the
// entries. Should the move fail, the lines stay where they are.
void put_aside_unreadable(const fs::path& path, int fd, std::string_view kept,
                          const Unreadable& unreadable) {
    const fs::path aside = path.parent_path() / "sep_journal.unreadable";
    auto put_aside = append_synced_by(aside, [&](int to) -> std::expected<void, std::string> {
        std::string moved;
        for (const std::string& u : unreadable.lines) moved += u + "\n";
        if (auto written = write_all(to, moved, aside); !written) return written;
        for (const FileLine& line : unreadable.too_long) {
            if (auto copied = copy_line(fd, path, line, to, aside); !copied) return copied;
        }
        return {};
    });
    if (put_aside) put_aside = replace_journal(path, kept);
    std::vector<std::string> said = unreadable.lines;
    for (const FileLine& line : unreadable.too_long) {
        said.push_back(fmt::format("({} byte pada posisi {}, lebih panjang dari {} byte)",
                                   line.size, line.start, kLongestSepJournalLine));
    }
    for (const std::string& u : said) {
        if (put_aside) {
            common::log_err(
                "[VESTRA-BACKEND] [JURNAL SEP] ❌ FORENSIK AUDIT: Baris jurnal SEP yang tidak "
                "terbaca dipindahkan ke {}: {}",
                aside.string(), u);
        } else {
            common::log_err(
                "[VESTRA-BACKEND] [JURNAL SEP] ❌ FORENSIK AUDIT: Baris jurnal SEP yang tidak "
                "terbaca tetap di {} ({}): {}",
                path.string(), put_aside.error(), u);
        }
    }
}

// Calls `take` with each line of the file at `path` that is not empty (none when the file
// does not exist), read as a stream: memory holds one line at a time. A line longer than
// kLongestSepJournalLine cannot be one the kiosk wrote and is passed over.
std::expected<void, std::string> for_each_line(const fs::path& path,
                                               const std::function<void(std::string_view)>& take) {
    const auto fd = open_regular(path, O_RDONLY);
    if (!fd) return std::unexpected(fd.error());
    if (!fd->open()) return {};
    return scan_lines(fd->get(), path, [&](const FileLine& line) {
        if (!line.too_long) take(line.text);
    });
}

// Appends to `aside` those of `lines` it does not hold yet, synced: a take-out cut short after
// its append comes again and writes nothing twice. `aside` is read as a stream.
std::expected<void, std::string> append_new_lines(const fs::path& aside,
                                                  const std::vector<std::string>& lines) {
    const std::set<std::string_view> wanted(lines.begin(), lines.end());
    if (wanted.empty()) return {};
    std::set<std::string_view> present;
    auto read = for_each_line(aside, [&](std::string_view line) {
        if (const auto found = wanted.find(line); found != wanted.end()) present.insert(*found);
    });
    if (!read) return read;
    std::string adding;
    for (const std::string& line : lines) {
        if (!present.insert(line).second) continue;
        adding += line;
        adding += '\n';
    }
    if (adding.empty()) return {};
    return append_synced(aside, adding);
}

// The lines of the records for which `taken` is true, record by record in the order the
// journal has them: a record's lines in the journal, then those memory holds for it, then the
// line `closing` gives for it, if any.
std::vector<std::string> lines_of_records(
    const std::vector<std::string>& lines, const std::vector<std::string>& keys,
    const std::vector<HeldOutcomes::Held>& held, const std::function<bool(std::string_view)>& taken,
    const std::function<std::optional<std::string>(std::string_view)>& closing) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::string>, std::less<>> of_record;
    auto add = [&](const std::string& key, std::string line) {
        auto [at, added] = of_record.try_emplace(key);
        if (added) order.push_back(key);
        at->second.push_back(std::move(line));
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!keys[i].empty() && taken(keys[i])) add(keys[i], lines[i]);
    }
    for (const HeldOutcomes::Held& h : held) {
        const std::string key = sep_journal_key(h.intent);
        if (!taken(key)) continue;
        add(key, h.intent.dump());
        add(key, h.outcome.dump());
    }
    std::vector<std::string> all;
    for (const std::string& key : order) {
        for (std::string& line : of_record[key]) all.push_back(std::move(line));
        if (auto last = closing(key)) all.push_back(std::move(*last));
    }
    return all;
}

}  // namespace

std::expected<fs::path, std::string> sep_journal_folder() {
    if (auto appdata = env_absolute("APPDATA")) return fs::path(*appdata) / kFolderName;
    if (auto xdg = env_absolute("XDG_CONFIG_HOME")) return fs::path(*xdg) / kFolderName;
    if (auto home = env_absolute("HOME")) return fs::path(*home) / ".config" / kFolderName;
    return std::unexpected(std::string(
        "folder data aplikasi tidak diketahui: APPDATA, XDG_CONFIG_HOME dan HOME tidak berisi "
        "path absolut"));
}

std::expected<fs::path, std::string> sep_journal_path() {
    auto folder = sep_journal_folder();
    if (!folder) return std::unexpected(folder.error());
    return *folder / "sep_journal.jsonl";
}

std::expected<std::vector<Json>, std::string> read_sep_journal() {
    const auto path = sep_journal_path();
    if (!path) return std::unexpected(path.error());
    if (auto made = ensure_folder(path->parent_path()); !made) return std::unexpected(made.error());
    auto lock = JournalLock::take(*path);
    if (!lock) return std::unexpected(lock.error());
    struct stat before {};
    const bool existed = ::stat(path->c_str(), &before) == 0;
    const auto fd = open_regular(*path, O_RDWR | O_CREAT);
    if (!fd) return std::unexpected(fd.error());
    if (!existed) {
        if (auto synced = sync_folder(path->parent_path()); !synced) {
            return std::unexpected(synced.error());
        }
    }
    std::vector<Json> entries;
    std::string kept;
    Unreadable unreadable;
    auto read = scan_lines(fd->get(), *path, [&](const FileLine& raw) {
        if (raw.too_long) {
            unreadable.too_long.push_back(raw);
            return;
        }
        ReadLine line = read_line(std::string(raw.text));
        if (!line.unreadable.empty()) unreadable.lines.push_back(line.unreadable);
        if (line.entry) {
            kept += line.entry->dump();
            kept += '\n';
            entries.push_back(std::move(*line.entry));
        }
    });
    if (!read) return std::unexpected(read.error());
    if (!unreadable.empty()) put_aside_unreadable(*path, fd->get(), kept, unreadable);
    add_held_outcomes(*path, entries);
    return entries;
}

void hold_sep_journal_outcome(const Json& intent, const Json& outcome) {
    held_outcomes().add({intent, outcome});
}

std::vector<Json> held_sep_journal_entries() {
    std::vector<Json> entries;
    for (const HeldOutcomes::Held& held : held_outcomes().all()) {
        entries.push_back(marked(held.intent));
        entries.push_back(marked(held.outcome));
    }
    return entries;
}

std::expected<void, std::string> append_sep_journal(const Json& entry) {
    const auto path = sep_journal_path();
    if (!path) return std::unexpected(path.error());
    if (auto made = ensure_folder(path->parent_path()); !made) return std::unexpected(made.error());
    const std::string line = entry.dump();
    // A longer line would be read as unreadable: the entry is refused rather than lost.
    if (line.size() > kLongestSepJournalLine) {
        return std::unexpected(fmt::format("{}: baris jurnal lebih panjang dari {} byte",
                                           path->string(), kLongestSepJournalLine));
    }
    auto lock = JournalLock::take(*path);
    if (!lock) return std::unexpected(lock.error());
    return append_synced(*path, line + "\n");
}

std::expected<void, std::string> remove_from_sep_journal(
    const std::function<bool(const Json&)>& drop) {
    const auto path = sep_journal_path();
    if (!path) return std::unexpected(path.error());
    auto lock = JournalLock::take(*path);
    if (!lock) return std::unexpected(lock.error());
    auto removed = [&]() -> std::expected<void, std::string> {
        const auto fd = open_regular(*path, O_RDWR);
        if (!fd) return std::unexpected(fd.error());
        if (!fd->open()) return {};
        auto lines = journal_lines(fd->get(), *path);
        if (!lines) return std::unexpected(lines.error());
        const SplitLines split = split_journal(std::move(*lines), drop);
        if (split.picked.empty()) return {};
        return rewrite_journal(fd->get(), *path, split.kept);
    }();
    // What memory holds goes only once the journal no longer has it either.
    if (removed) held_outcomes().erase_lines(drop);
    return removed;
}

std::expected<fs::path, std::string> sep_journal_unresolved_path() {
    auto folder = sep_journal_folder();
    if (!folder) return std::unexpected(folder.error());
    return *folder / kUnresolvedName;
}

std::expected<fs::path, std::string> sep_journal_settled_path() {
    auto folder = sep_journal_folder();
    if (!folder) return std::unexpected(folder.error());
    return *folder / kSettledName;
}

std::string sep_journal_key(const Json& entry) {
    std::string id = text_of(entry, "id");
    return id.empty() ? entry.dump() : id;
}

SepJournalTakenOut take_out_of_sep_journal(const SepJournalTakeOut& out) {
    auto failed = [](const std::string& error) {
        return SepJournalTakenOut{.settled = std::unexpected(error),
                                  .unresolved = std::unexpected(error),
                                  .journal = std::unexpected(error)};
    };
    const auto path = sep_journal_path();
    if (!path) return failed(path.error());
    auto lock = JournalLock::take(*path);
    if (!lock) return failed(lock.error());
    const auto opened = open_regular(*path, O_RDWR);
    if (!opened) return failed(opened.error());
    const Fd& fd = *opened;
    std::vector<std::string> lines;
    if (fd.open()) {
        auto read = journal_lines(fd.get(), *path);
        if (!read) return failed(read.error());
        lines = std::move(*read);
    }
    std::vector<std::string> keys(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto entry = parse_entry(lines[i])) keys[i] = sep_journal_key(*entry);
    }
    const std::vector<HeldOutcomes::Held> held = held_outcomes().all();
    const auto none = [](std::string_view) { return std::optional<std::string>(); };

    SepJournalTakenOut result;
    result.settled = append_new_lines(
        path->parent_path() / kSettledName,
        lines_of_records(
            lines, keys, held, [&](std::string_view key) { return out.settled.contains(key); },
            [&](std::string_view key) {
                return std::optional<std::string>(out.settled.find(key)->second.dump());
            }));
    result.unresolved = append_new_lines(
        path->parent_path() / kUnresolvedName,
        lines_of_records(
            lines, keys, held, [&](std::string_view key) { return out.unresolved.contains(key); },
            none));
    const auto leaves = [&](std::string_view key) {
        return out.finished.contains(key) || (result.settled && out.settled.contains(key)) ||
               (result.unresolved && out.unresolved.contains(key));
    };
    std::string kept;
    bool dropped = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!keys[i].empty() && leaves(keys[i])) {
            dropped = true;
            continue;
        }
        kept += lines[i];
        kept += '\n';
    }
    if (dropped) result.journal = rewrite_journal(fd.get(), *path, kept);
    // What memory holds goes only once the journal no longer has it either.
    if (result.journal) {
        held_outcomes().erase_if(
            [&](const HeldOutcomes::Held& h) { return leaves(sep_journal_key(h.intent)); });
    }
    return result;
}

std::expected<void, std::string> read_sep_journal_unresolved(
    const std::function<void(const Json&)>& take) {
    // Without the journal's lock: the file is only ever appended to, and a check-in does not
    // wait for a count of a large one. A line an append is still writing is left out.
    const auto path = sep_journal_unresolved_path();
    if (!path) return std::unexpected(path.error());
    return for_each_line(*path, [&](std::string_view line) {
        if (const auto entry = parse_entry(line)) take(*entry);
    });
}

}  // namespace kps::checkin
