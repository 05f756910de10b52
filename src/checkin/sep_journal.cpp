#include "checkin/sep_journal.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "config/config_store.h"

namespace kps::checkin {
namespace {

namespace fs = std::filesystem;
using common::Json;

constexpr const char* kFolderName = "KerovanaSulvakiSEP";

std::string os_error(std::string_view what) {
    return fmt::format("{} ({})", what, std::strerror(errno));
}

// The journal's lock: a file of its own beside it (the journal itself is replaced when
// entries are removed), taken with flock so that kiosk processes sharing the folder take turns;
// threads of one process take turns on the mutex first.
class JournalLock {
  public:
    JournalLock(const fs::path& journal, int operation) : guard_(mutex()) {
        const fs::path path = journal.string() + ".lock";
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            while (::flock(fd_, operation) != 0 && errno == EINTR) {
            }
        }
    }
    ~JournalLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the flock
    }
    JournalLock(const JournalLock&) = delete;
    JournalLock& operator=(const JournalLock&) = delete;

  private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    std::lock_guard<std::mutex> guard_;
    int fd_ = -1;
};

std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(os_error("tulis"));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

std::vector<std::string> read_lines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<Json> parse_entry(const std::string& line) {
    Json entry = Json::parse(line, nullptr, false);
    if (entry.is_discarded() || !entry.is_object()) return std::nullopt;
    return entry;
}

std::string member(const Json& entry, const char* key) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool is_type(const Json& entry, std::string_view type) {
    return member(entry, "type") == type;
}

}  // namespace

fs::path sep_journal_path() {
    const auto base = config::application_data_folder();
    const fs::path folder = base ? *base / kFolderName : fs::path(kFolderName);
    return folder / "sep_journal.jsonl";
}

std::expected<void, std::string> append_sep_journal(const Json& entry) {
    const fs::path path = sep_journal_path();
    auto failed = [&](std::string_view cause) {
        return std::unexpected(
            fmt::format("Gagal menulis jurnal SEP {}: {}", path.string(), cause));
    };
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return failed(ec.message());
    const JournalLock lock(path, LOCK_EX);
    const bool existed = fs::exists(path, ec);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return failed(os_error("buka"));
    auto written = write_all(fd, entry.dump() + "\n");
    if (written && ::fsync(fd) != 0) written = std::unexpected(os_error("fsync"));
    ::close(fd);
    if (!written) return failed(written.error());
    if (!existed) sync_folder(path.parent_path());
    return {};
}

std::vector<Json> read_sep_journal() {
    const fs::path path = sep_journal_path();
    std::error_code ec;
    if (!fs::exists(path, ec)) return {};
    const JournalLock lock(path, LOCK_SH);
    std::vector<Json> entries;
    for (const std::string& line : read_lines(path)) {
        if (auto entry = parse_entry(line)) entries.push_back(std::move(*entry));
    }
    return entries;
}

std::expected<void, std::string> remove_from_sep_journal(
    const std::function<bool(const Json&)>& drop) {
    const fs::path path = sep_journal_path();
    auto failed = [&](std::string_view cause) {
        return std::unexpected(
            fmt::format("Gagal menulis jurnal SEP {}: {}", path.string(), cause));
    };
    std::error_code ec;
    if (!fs::exists(path, ec)) return {};
    const JournalLock lock(path, LOCK_EX);
    std::string kept;
    bool dropped = false;
    for (const std::string& line : read_lines(path)) {
        const auto entry = parse_entry(line);
        if (entry && drop(*entry)) {
            dropped = true;
            continue;
        }
        kept += line;
        kept += '\n';
    }
    if (!dropped) return {};
    const fs::path next = path.string() + ".next";
    const int fd = ::open(next.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return failed(os_error("buka"));
    auto written = write_all(fd, kept);
    if (written && ::fsync(fd) != 0) written = std::unexpected(os_error("fsync"));
    ::close(fd);
    if (!written) return failed(written.error());
    fs::rename(next, path, ec);
    if (ec) return failed(ec.message());
    sync_folder(path.parent_path());
    return {};
}

std::optional<std::string> journal_sep_of_visit(const std::vector<Json>& entries,
                                                std::string_view no_rawat) {
    for (const Json& entry : entries) {
        if (is_type(entry, "sep") && member(entry, "road") == "mobilejkn" &&
            member(entry, "no_rawat") == no_rawat) {
            return member(entry, "no_sep");
        }
    }
    return std::nullopt;
}

std::int64_t journal_sep_count(const std::vector<Json>& entries, std::string_view no_kartu,
                               std::string_view tanggal, bool emergency) {
    std::int64_t count = 0;
    for (const Json& entry : entries) {
        if (!is_type(entry, "sep") || member(entry, "no_kartu") != no_kartu ||
            member(entry, "tglsep") != tanggal) {
            continue;
        }
        const auto kind = entry.find("emergency");
        const bool was_emergency = kind != entry.end() && kind->is_boolean() && kind->get<bool>();
        if (was_emergency == emergency) ++count;
    }
    return count;
}

std::optional<std::string> journal_unknown_outcome(const std::vector<Json>& entries,
                                                   std::string_view no_kartu,
                                                   std::string_view tanggal) {
    for (const Json& entry : entries) {
        if (is_type(entry, "unknown") && member(entry, "no_kartu") == no_kartu &&
            member(entry, "tanggal") == tanggal) {
            return member(entry, "cause");
        }
    }
    return std::nullopt;
}

}  // namespace kps::checkin
