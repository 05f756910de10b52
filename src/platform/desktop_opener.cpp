#include "platform/desktop_opener.h"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "common/detached.h"

extern char** environ;

namespace kps::platform {

bool is_external_link(std::string_view address) {
    static constexpr std::array<std::string_view, 4> prefixes{"http://", "https://",
                                                              "mailto:", "tel:"};
    for (const std::string_view prefix : prefixes) {
        if (address.size() > prefix.size() && address.starts_with(prefix)) return true;
    }
    return false;
}

std::expected<void, std::string> open_with_desktop(const std::string& address) {
    std::string program = "xdg-open";
    std::string argument = address;
    std::array<char*, 3> argv{program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        return std::unexpected(fmt::format("{} (os error {})", std::strerror(error), error));
    }
    // The opener ends on its own once it has handed the address over; reap it off the caller.
    common::start_detached([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    });
    return {};
}

}  // namespace kps::platform
