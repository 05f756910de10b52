// Opening the SEP journal's files (the journal, the files beside it, its lock and turn files):
// only a regular file is ever used, a link to one followed. A device, FIFO, folder or socket in
// its place is refused at once, without blocking in open or reading without end, so that the
// journal's rules for a file that cannot be written or read apply to it.
#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string>
#include <utility>

namespace kps::checkin {

// A file descriptor closed on every path.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();
    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }

  private:
    int fd_;
};

// Opens `path` with `flags` (O_CLOEXEC and O_NOCTTY added), without blocking, and keeps it
// only when it is a regular file; the descriptor blocks as usual afterwards. A file that does
// not exist, when `flags` does not create it, gives a descriptor that is not open. Errors name
// the file and the cause.
std::expected<Fd, std::string> open_regular(const std::filesystem::path& path, int flags,
                                            mode_t mode = 0600);

}  // namespace kps::checkin
