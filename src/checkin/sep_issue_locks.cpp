#include "checkin/sep_issue_locks.h"

#include <fmt/format.h>

#include "checkin/lock_names.h"
#include "common/log.h"
#include "db/session.h"

namespace kps::checkin {

struct SepIssueLocks::Held {
    explicit Held(db::Session s) : session(std::move(s)) {}
    db::Session session;
    std::vector<db::NamedLock> locks;  // after the session: released before it is returned
};

SepIssueLocks::SepIssueLocks(std::unique_ptr<Held> held) : held_(std::move(held)) {}
SepIssueLocks::SepIssueLocks(SepIssueLocks&&) noexcept = default;
SepIssueLocks::~SepIssueLocks() = default;

db::Session& SepIssueLocks::session() const {
    return held_->session;
}

std::string visit_lock_name(std::string_view database, std::string_view no_rawat) {
    return lock_name(database, "visit", no_rawat);
}

std::string card_lock_name(std::string_view database, std::string_view no_kartu) {
    return lock_name(database, "card", no_kartu);
}

std::expected<SepIssueLocks, std::string> acquire_sep_issue_locks(
    const db::DbPool& pool, const std::vector<std::string>& names, std::string_view key) {
    auto unavailable = [](std::string_view cause) {
        std::string text =
            fmt::format("Gagal mengunci proses check-in di database SIMRS: {}", cause);
        common::log_err("[VESTRA-BACKEND] ❌ {}", text);
        return std::unexpected(std::move(text));
    };
    auto session = db::Session::borrow(pool);
    if (!session) return unavailable(session.error().message);
    auto held = std::make_unique<SepIssueLocks::Held>(std::move(*session));
    held->locks.reserve(names.size());
    for (const std::string& name : names) {
        db::NamedLock& lock =
            held->locks.emplace_back(db::NamedLock::try_take(held->session, name));
        if (lock.state() == db::NamedLock::State::Failed) return unavailable(lock.error().message);
        if (lock.state() == db::NamedLock::State::Busy) {
            std::string text = fmt::format(
                "Proses check-in untuk pasien ini ({}) sedang berjalan di sistem. Mohon tunggu "
                "sejenak.",
                key);
            common::log_err("[VESTRA-BACKEND] ⚠️ {} (kios lain)", text);
            return std::unexpected(std::move(text));
        }
    }
    return SepIssueLocks(std::move(held));
}

}  // namespace kps::checkin
