#include "drive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "timing.h"

namespace kps::biometric_driver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr milliseconds kRetryInterval = 50ms;

// $XDG_RUNTIME_DIR, else /tmp/kps-<uid>, created for this user alone. A folder of that name
// that is not this user's own (or is a link) is not used: another user could hold the lock.
fs::path runtime_folder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        return runtime;
    }
    const fs::path folder = "/tmp/kps-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
        return {};
    }
    return folder;
}

// The display's name as a file name: without the screen number, any "/" replaced.
std::string display_file_name(std::string_view display) {
    std::string name(display);
    const auto colon = name.rfind(':');
    if (const auto dot = name.find('.', colon == std::string::npos ? 0 : colon);
        colon != std::string::npos && dot != std::string::npos) {
        name.erase(dot);
    }
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name;
}

}  // namespace

DriveLock::~DriveLock() {
    if (fd_ >= 0) close(fd_);
}

fs::path drive_lock_path(std::string_view display) {
    const fs::path folder = runtime_folder();
    if (folder.empty()) return {};
    return folder / ("kps-biometric-drive-" + display_file_name(display) + ".lock");
}

std::expected<DriveLock, std::string> take_drive_lock(std::chrono::milliseconds wait) {
    const char* display = std::getenv("DISPLAY");
    const fs::path path = drive_lock_path(display != nullptr ? display : "");
    // Close-on-exec: the application the driver starts must not keep the lock.
    const int fd = path.empty() ? -1
                                : open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                                       S_IRUSR | S_IWUSR);
    DriveLock lock(fd);
    if (fd < 0) return lock;
    if (poll_until(wait, kRetryInterval, [&] { return flock(fd, LOCK_EX | LOCK_NB) == 0; })) {
        return lock;
    }
    return std::unexpected(std::string(kDriveBusyText));
}

}  // namespace kps::biometric_driver
