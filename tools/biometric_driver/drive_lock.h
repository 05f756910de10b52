// One drive at a time on a display, across processes: two drivers at once would share the
// clipboard and the keyboard focus and type one patient's card number, or the officer's
// credentials, into the window the other is filling. The kiosk keeps its own drives apart;
// this lock also keeps apart those of two programs (two kiosks, a warm-up beside a launch).
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace kps::biometric_driver {

// The failure of a drive that did not get its turn in time, the kiosk's own text.
inline constexpr std::string_view kDriveBusyText = "Otomasi biometrik lain masih berjalan";

// Held until destroyed (or until the process ends).
class DriveLock {
  public:
    DriveLock(DriveLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    DriveLock& operator=(DriveLock&&) = delete;
    DriveLock(const DriveLock&) = delete;
    ~DriveLock();

  private:
    friend std::expected<DriveLock, std::string> take_drive_lock(std::chrono::milliseconds wait);
    explicit DriveLock(int fd) : fd_(fd) {}
    int fd_;
};

// The lock file of `display` (DISPLAY's value): in $XDG_RUNTIME_DIR, else in /tmp/kps-<uid>,
// named for the display without its screen number ("kps-biometric-drive-:1.lock").
std::filesystem::path drive_lock_path(std::string_view display);

// Waits at most `wait` for the lock of DISPLAY's display; fails with kDriveBusyText when
// another driver still holds it then. When the lock file cannot be opened at all the drive
// goes on unlocked: the lock orders drives, it does not decide whether one may run.
std::expected<DriveLock, std::string> take_drive_lock(std::chrono::milliseconds wait);

}  // namespace kps::biometric_driver
