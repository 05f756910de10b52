#include "drive_lock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstring>

#include "platform/x11_connect_lock.h"
#include "timing.h"

namespace kps::biometric_driver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr milliseconds kRetryInterval = 50ms;
constexpr std::string_view kSocketFolder = "/tmp/.X11-unix/X";
constexpr int kFirstDisplayPort = 6000;

std::string system_text(int error) {
    return std::strerror(error);
}

std::string display_name(int number) {
    return "x" + std::to_string(number);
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

bool loopback(const sockaddr* peer) {
    if (peer->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(peer);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(peer);
    return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr) ||
           (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) && in6->sin6_addr.s6_addr[12] == 127);
}

}  // namespace

std::string server_name(const sockaddr* peer, socklen_t length) {
    std::string name;
    if (peer->sa_family == AF_UNIX) {
        const auto* unix_peer = reinterpret_cast<const sockaddr_un*>(peer);
        const size_t size =
            length > offsetof(sockaddr_un, sun_path) ? length - offsetof(sockaddr_un, sun_path) : 0;
        std::string path(unix_peer->sun_path, size);
        // An abstract socket's name starts with a NUL; a named one's path ends with one.
        if (!path.empty() && path.front() == '\0') path.erase(0, 1);
        if (const size_t end = path.find('\0'); end != std::string::npos) path.resize(end);
        if (path.starts_with(kSocketFolder)) {
            const std::string number = path.substr(kSocketFolder.size());
            if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) {
                return display_name(std::stoi(number));
            }
        }
        name = "unix" + path;
    } else if (peer->sa_family == AF_INET || peer->sa_family == AF_INET6) {
        const bool v4 = peer->sa_family == AF_INET;
        const int port = ntohs(v4 ? reinterpret_cast<const sockaddr_in*>(peer)->sin_port
                                  : reinterpret_cast<const sockaddr_in6*>(peer)->sin6_port);
        if (loopback(peer) && port >= kFirstDisplayPort) {
            return display_name(port - kFirstDisplayPort);
        }
        char address[INET6_ADDRSTRLEN] = {};
        inet_ntop(
            peer->sa_family,
            v4 ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(peer)->sin_addr)
               : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(peer)->sin6_addr),
            address, sizeof address);
        name = "tcp-" + std::string(address) + "-" + std::to_string(port);
    } else {
        name = "family-" + std::to_string(peer->sa_family);
    }
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name;
}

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
    return *folder / ("kps-biometric-drive-" +
                      server_name(reinterpret_cast<const sockaddr*>(&peer), length) + ".lock");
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
