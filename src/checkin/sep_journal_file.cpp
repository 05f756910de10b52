#include "checkin/sep_journal_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kps::checkin {
namespace {

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "perangkat";
    if (S_ISFIFO(mode)) return "FIFO";
    if (S_ISSOCK(mode)) return "soket";
    return "berkas khusus";
}

std::string not_regular(const std::filesystem::path& path, mode_t mode) {
    return fmt::format("{}: bukan berkas biasa ({}), tidak dibuka", path.string(), kind_of(mode));
}

}  // namespace

Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

std::expected<Fd, std::string> open_regular(const std::filesystem::path& path, int flags,
                                            mode_t mode) {
    // O_NONBLOCK: a FIFO without a writer (or reader) must not hold the open.
    int raw;
    while ((raw = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode)) < 0 &&
           errno == EINTR) {
    }
    if (raw < 0) {
        const int cause = errno;
        if (cause == ENOENT && (flags & O_CREAT) == 0) return Fd();
        // A FIFO with no reader or a socket fails to open (ENXIO): say what it is.
        struct stat st {};
        if (cause != EISDIR && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            return std::unexpected(not_regular(path, st.st_mode));
        }
        return std::unexpected(
            fmt::format("{}: tidak dapat dibuka ({})", path.string(), std::strerror(cause)));
    }
    Fd fd(raw);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        return std::unexpected(
            fmt::format("{}: tidak dapat dibaca ({})", path.string(), std::strerror(errno)));
    }
    if (!S_ISREG(st.st_mode)) return std::unexpected(not_regular(path, st.st_mode));
    if ((flags & O_NONBLOCK) == 0) {
        const int now = ::fcntl(fd.get(), F_GETFL);
        if (now < 0 || ::fcntl(fd.get(), F_SETFL, now & ~O_NONBLOCK) != 0) {
            return std::unexpected(
                fmt::format("{}: tidak dapat dibuka ({})", path.string(), std::strerror(errno)));
        }
    }
    return fd;
}

}  // namespace kps::checkin
