#include "checkin/checkin_lock.h"

#include <fmt/format.h>

#include <mutex>
#include <set>

#include "common/log.h"

namespace kps::checkin {
namespace {

// The keys of the check-ins in progress. The log lines are written while the mutex is held,
// so the acquired and released lines of a key appear in the order of the set's changes.
struct KeySet {
    std::mutex mutex;
    std::set<std::string, std::less<>> keys;
};

KeySet& key_set() {
    static KeySet instance;
    return instance;
}

}  // namespace

std::expected<CheckinLockGuard, std::string> acquire_checkin_lock(std::string_view key) {
    KeySet& set = key_set();
    std::lock_guard hold(set.mutex);
    if (set.keys.contains(key)) {
        std::string text = fmt::format(
            "Proses check-in untuk pasien ini ({}) sedang berjalan di sistem. Mohon tunggu "
            "sejenak.",
            key);
        common::log_err("[VESTRA-BACKEND] ⚠️ {}", text);
        return std::unexpected(std::move(text));
    }
    set.keys.emplace(key);
    common::log_out("[VESTRA-BACKEND] 🔒 [LOCK ACQUIRED] Kunci pemrosesan aktif untuk: {}", key);
    return CheckinLockGuard(std::string(key));
}

CheckinLockGuard::CheckinLockGuard(CheckinLockGuard&& other) noexcept
    : key_(std::move(other.key_)), held_(other.held_) {
    other.held_ = false;
}

CheckinLockGuard::~CheckinLockGuard() {
    if (!held_) return;
    KeySet& set = key_set();
    std::lock_guard hold(set.mutex);
    const auto found = set.keys.find(key_);
    if (found != set.keys.end()) set.keys.erase(found);
    common::log_out("[VESTRA-BACKEND] 🔓 [LOCK RELEASED] Kunci pemrosesan dilepas untuk: {}", key_);
}

}  // namespace kps::checkin
