#include "checkin/visit_registration.h"

#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "checkin/lock_names.h"

namespace kps::checkin {
namespace {

// Fresh numbers after a duplicate visit number: another writer got in between.
constexpr int kAttempts = 5;
// Other check-ins hold the day's lock only for a few statements; a kiosk that waits longer
// than this is facing a stuck session, not a queue.
constexpr auto kLockWait = std::chrono::seconds(10);

std::string busy_text() {
    return "Gagal menyimpan reg_periksa: penomoran kunjungan hari ini sedang dipakai terlalu "
           "lama. Silakan ulangi.";
}

// Waits for the day's lock by asking again and again: the lock is asked without waiting, so
// a session never sits inside the server on it.
std::expected<db::NamedLock, std::string> take_day_lock(db::Session& session, std::string name) {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        db::NamedLock lock = db::NamedLock::try_take(session, name);
        if (lock.state() == db::NamedLock::State::Taken) return lock;
        if (lock.state() == db::NamedLock::State::Failed) {
            return std::unexpected(lock.error().message);
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::unexpected(busy_text());
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
}

enum class Outcome { Written, Duplicate };

// One attempt inside one transaction; Duplicate when the visit number was taken meanwhile.
std::expected<Outcome, std::string> attempt(
    db::Session& session, db::RegPeriksaInsert& visit,
    const std::function<void(const db::RegPeriksaInsert&)>& numbered, const WithVisit& with_visit) {
    auto tx = db::Transaction::begin(session);
    if (!tx) return std::unexpected(tx.error().message);
    auto no_rawat = db::get_next_no_rawat(session, visit.tgl_registrasi);
    if (!no_rawat) return std::unexpected(no_rawat.error().message);
    auto no_reg =
        db::get_next_no_reg(session, visit.tgl_registrasi, visit.kd_poli, visit.kd_dokter);
    if (!no_reg) return std::unexpected(no_reg.error().message);
    visit.no_rawat = std::move(*no_rawat);
    visit.no_reg = std::move(*no_reg);
    if (numbered) numbered(visit);
    auto inserted = db::insert_reg_periksa(session, visit);
    if (!inserted) {
        if (inserted.error().code == db::kErDuplicateEntry) return Outcome::Duplicate;
        return std::unexpected("Gagal menyimpan reg_periksa: " + inserted.error().message);
    }
    if (with_visit) {
        auto also = with_visit(session, visit);
        if (!also) return std::unexpected(also.error());
    }
    auto committed = tx->commit();
    if (!committed) {
        return std::unexpected("Gagal menyimpan reg_periksa: " + committed.error().message);
    }
    return Outcome::Written;
}

}  // namespace

std::expected<db::RegPeriksaInsert, std::string> register_numbered_visit(
    const db::DbPool& pool, std::string_view database, db::RegPeriksaInsert visit,
    const std::function<void(const db::RegPeriksaInsert&)>& numbered, const WithVisit& with_visit,
    const EarlierVisit& earlier) {
    auto session = db::Session::borrow(pool);
    if (!session) return std::unexpected(session.error().message);
    return register_numbered_visit(*session, database, std::move(visit), numbered, with_visit,
                                   earlier);
}

std::expected<db::RegPeriksaInsert, std::string> register_numbered_visit(
    db::Session& session, std::string_view database, db::RegPeriksaInsert visit,
    const std::function<void(const db::RegPeriksaInsert&)>& numbered, const WithVisit& with_visit,
    const EarlierVisit& earlier) {
    auto lock = take_day_lock(session, lock_name(database, "reg_periksa", visit.tgl_registrasi));
    if (!lock) return std::unexpected(lock.error());
    if (earlier) {
        auto found = earlier(session, visit);
        if (!found) return std::unexpected(found.error());
        if (*found) return std::move(**found);
    }
    for (int i = 0; i < kAttempts; ++i) {
        auto outcome = attempt(session, visit, numbered, with_visit);
        if (!outcome) return std::unexpected(outcome.error());
        if (*outcome == Outcome::Written) return visit;
    }
    return std::unexpected(fmt::format(
        "Gagal menyimpan reg_periksa: No. Rawat {} sudah dipakai (duplikat) setelah {} percobaan",
        visit.no_rawat, kAttempts));
}

}  // namespace kps::checkin
