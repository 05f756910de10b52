// One drive at a time on an X server, across processes: two drivers at once would share the
// clipboard and the keyboard focus and type one patient's card number, or the officer's
// credentials, into the window the other is filling. The kiosk keeps its own drives apart;
// this lock also keeps apart those of two programs (two kiosks, a warm-up beside a launch),
// whatever their environments say: the lock is named after the X server the driver is
// connected to, not after the DISPLAY text (":0", "unix:0" and ":0.0" are one server), in a
// folder that depends on the user alone.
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

// The lock file of the X server that DISPLAY leads to (platform::x_server_name of the
// connection's peer), in /tmp/kps-<uid> (created for this user alone when missing):
// "kps-biometric-drive-x0.lock". Fails with a description when the
// server cannot be reached or the folder is not this user's own.
std::expected<std::filesystem::path, std::string> drive_lock_path();

// Waits at most `wait` for the lock; fails with kDriveBusyText when another driver still holds
// it then, and with a description when the lock cannot be made: a drive never runs unlocked.
std::expected<DriveLock, std::string> take_drive_lock(std::chrono::milliseconds wait);

}  // namespace kps::biometric_driver
