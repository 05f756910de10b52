// Keeps two check-ins of the same patient from running at once within this process. A check-in
// takes its key near its start and holds the guard for its whole run; a second check-in with
// a key in use is refused at once, never made to wait.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace kps::checkin {

// Proof that a key was taken; releases it when dropped, on every path of the check-in.
class CheckinLockGuard {
  public:
    CheckinLockGuard(CheckinLockGuard&& other) noexcept;
    CheckinLockGuard& operator=(CheckinLockGuard&&) = delete;
    CheckinLockGuard(const CheckinLockGuard&) = delete;
    CheckinLockGuard& operator=(const CheckinLockGuard&) = delete;
    ~CheckinLockGuard();

    const std::string& key() const { return key_; }

  private:
    friend std::expected<CheckinLockGuard, std::string> acquire_checkin_lock(std::string_view);
    explicit CheckinLockGuard(std::string key) : key_(std::move(key)) {}

    std::string key_;
    bool held_ = true;
};

// Takes `key` (compared byte for byte) or fails with "Proses check-in untuk pasien ini ({key})
// sedang berjalan di sistem. Mohon tunggu sejenak.". The Mobile JKN check-in uses the visit
// number, the on-site registration "onsite:{record number}".
std::expected<CheckinLockGuard, std::string> acquire_checkin_lock(std::string_view key);

}  // namespace kps::checkin
