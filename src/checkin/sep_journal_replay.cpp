#include "checkin/sep_journal_replay.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <mutex>

#include "checkin/sep_journal.h"
#include "checkin/unrecorded_sep.h"
#include "checkin/visit_registration.h"
#include "common/json.h"
#include "common/local_clock.h"
#include "common/log.h"
#include "config/app_config.h"
#include "db/queries/bookings.h"
#include "db/queries/sep.h"
#include "db/session.h"

namespace kps::checkin {
namespace {

using common::Json;

// One replay at a time, also across kiosk processes that share the folder: an on-site record
// written twice would be two visits.
class ReplayTurn {
  public:
    ReplayTurn() : guard_(mutex(), std::try_to_lock) {
        if (!guard_.owns_lock()) return;
        const std::string path = sep_journal_path().string() + ".replay";
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~ReplayTurn() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReplayTurn(const ReplayTurn&) = delete;
    ReplayTurn& operator=(const ReplayTurn&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    std::unique_lock<std::mutex> guard_;
    int fd_ = -1;
};

std::string text(const Json& entry, const char* key) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::expected<void, std::string> write_mobilejkn(const db::DbPool& pool, const Json& entry) {
    auto session = db::Session::borrow(pool);
    if (!session) return std::unexpected(session.error().message);
    auto tx = db::Transaction::begin(*session);
    if (!tx) return std::unexpected(tx.error().message);
    auto stored = db::write_bridging_sep(*session, sep_row_of(entry));
    if (!stored) return std::unexpected(stored.error().message);
    if (entry.value("booking", false)) {
        auto marked = db::mark_mobilejkn_checkin(*session, text(entry, "no_rawat"));
        if (!marked) return std::unexpected(marked.error().message);
    }
    auto committed = tx->commit();
    if (!committed) return std::unexpected(committed.error().message);
    return {};
}

std::expected<void, std::string> write_onsite(const db::DbPool& pool, std::string_view database,
                                              const Json& entry) {
    db::SepRow row = sep_row_of(entry);
    auto visit = register_numbered_visit(
        pool, database, visit_of(entry), {},
        [&row](db::Session& session,
               const db::RegPeriksaInsert& v) -> std::expected<void, std::string> {
            row.insert_or_assign("no_rawat", v.no_rawat);
            auto stored = db::write_bridging_sep(session, row);
            if (!stored) return std::unexpected(stored.error().message);
            return {};
        });
    if (!visit) return std::unexpected(visit.error());
    common::log_out("[VESTRA-BACKEND] [JURNAL SEP] No. Rawat {} dibuat untuk SEP {}",
                    visit->no_rawat, text(entry, "no_sep"));
    return {};
}

}  // namespace

void replay_sep_journal(const db::DbPool& pool, std::string_view database, std::string_view today) {
    if (read_sep_journal().empty()) return;
    const ReplayTurn turn;
    if (!turn.held()) return;
    for (const Json& entry : read_sep_journal()) {
        if (text(entry, "type") == "unknown") {
            if (text(entry, "tanggal") < today) {
                (void)remove_from_sep_journal([&](const Json& e) { return e == entry; });
            }
            continue;
        }
        if (text(entry, "type") != "sep") continue;
        const auto written = text(entry, "road") == "onsite" ? write_onsite(pool, database, entry)
                                                             : write_mobilejkn(pool, entry);
        if (!written) {
            // The database does not take records yet; the rest waits for the next replay
            // instead of each waiting on it in turn.
            common::log_err(
                "[VESTRA-BACKEND] [JURNAL SEP] ⚠️ SEP {} belum dapat disimpan ke SIMRS: {}",
                text(entry, "no_sep"), written.error());
            return;
        }
        common::log_out("[VESTRA-BACKEND] [JURNAL SEP] ✅ SEP {} dari jurnal tersimpan di SIMRS",
                        text(entry, "no_sep"));
        auto removed = remove_from_sep_journal([&](const Json& e) { return e == entry; });
        if (!removed) common::log_err("[VESTRA-BACKEND] [JURNAL SEP] ❌ {}", removed.error());
    }
}

void replay_sep_journal_at_startup() {
    if (read_sep_journal().empty()) return;
    const config::AppConfig config = config::load_app_config();
    auto pool = db::get_db_pool(config.database);
    if (!pool) {
        common::log_err(
            "[VESTRA-BACKEND] [JURNAL SEP] ⚠️ Database SIMRS belum dapat dihubungi: {}",
            pool.error());
        return;
    }
    replay_sep_journal(*pool, config.database.database,
                       common::local_text(std::chrono::system_clock::now(), "%Y-%m-%d"));
}

}  // namespace kps::checkin
