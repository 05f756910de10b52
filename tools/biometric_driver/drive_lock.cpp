#include "drive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstring>

#include "platform/x11_connect_lock.h"
#include "platform/x_server_name.h"
#include "timing.h"

namespace kps::biometric_driver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr milliseconds kRetryInterval = 50ms;

std::string system_text(int error) {
    return std::strerror(error);
}

// /tmp/kps-<uid>, made for this user alone when missing. A folder of that name that is not
// this user's own, is open to others or is a link is not used: another user could hold the
// lock or swap the file.
std::expected<fs::path, std::string> lock_folder() {
    const fs::path folder = "/tmp/kps-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::unexpected(folder.string() + ": " + system_text(errno));
    }
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) {
        return std::unexpected(folder.string() + ": " + system_text(errno));
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
        return std::unexpected(folder.string() + ": not a folder of this user's alone");
    }
    return folder;
}

}  // namespace

DriveLock::~DriveLock() {
    if (fd_ >= 0) close(fd_);
}

std::expected<fs::path, std::string> drive_lock_path() {
    xcb_connection_t* connection = platform::connect_xcb(nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return std::unexpected(std::string("no X server"));
    }
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int got = getpeername(xcb_get_file_descriptor(connection),
                                reinterpret_cast<sockaddr*>(&peer), &length);
    const int error = errno;
    xcb_disconnect(connection);
    if (got != 0) return std::unexpected("X server socket: " + system_text(error));
    auto folder = lock_folder();
    if (!folder) return std::unexpected(folder.error());
    return *folder /
           ("kps-biometric-drive-" +
            platform::x_server_name(reinterpret_cast<const sockaddr*>(&peer), length) + ".lock");
}

std::expected<DriveLock, std::string> take_drive_lock(std::chrono::milliseconds wait) {
    const auto path = drive_lock_path();
    if (!path)
        return std::unexpected("Kunci otomasi biometrik tidak dapat dibuat: " + path.error());
    // Close-on-exec: the application the driver starts must not keep the lock.
    const int fd =
        open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return std::unexpected("Kunci otomasi biometrik tidak dapat dibuat: " + path->string() +
                               ": " + system_text(errno));
    }
    DriveLock lock(fd);
    if (poll_until(wait, kRetryInterval, [&] { return flock(fd, LOCK_EX | LOCK_NB) == 0; })) {
        return lock;
    }
    return std::unexpected(std::string(kDriveBusyText));
}

}  // namespace kps::biometric_driver
