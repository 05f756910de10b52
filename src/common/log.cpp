#include "common/log.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace kps::common {
namespace {

bool write_line(int fd, std::string_view line) {
    std::string buffer;
    buffer.reserve(line.size() + 1);
    buffer.append(line);
    buffer.push_back('\n');
    const char* data = buffer.data();
    size_t left = buffer.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EBADF;  // no stream at all is not a refusal
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// A closed stream loses the line; logging never fails the caller.
void log_out(std::string_view line) {
    write_line(STDOUT_FILENO, line);
}
void log_err(std::string_view line) {
    write_line(STDERR_FILENO, line);
}

bool try_log_out(std::string_view line) {
    return write_line(STDOUT_FILENO, line);
}
bool try_log_err(std::string_view line) {
    return write_line(STDERR_FILENO, line);
}

}  // namespace kps::common
