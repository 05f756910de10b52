// A program started by a test that keeps running beside it (an X server, a window manager, a
// fake application): its standard output can be read line by line, and it is ended with
// SIGTERM when the handle goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kps::tools {

class ChildProcess {
  public:
    // `env` entries are added to (or replace those of) the current environment; `keep_fd`, when
    // set, is passed on to the child under the same number.
    static std::optional<ChildProcess> start(const std::vector<std::string>& argv,
                                             const std::map<std::string, std::string>& env = {},
                                             std::optional<int> keep_fd = std::nullopt);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    // The next line of standard output, without its newline; none at end of output or when
    // nothing came within `limit`.
    std::optional<std::string> read_line(std::chrono::milliseconds limit);
    // The exit status once the program has ended by itself within `limit`.
    std::optional<int> wait_exit(std::chrono::milliseconds limit);

  private:
    ChildProcess(pid_t pid, int out_fd) : pid_(pid), out_fd_(out_fd) {}
    pid_t pid_ = -1;
    int out_fd_ = -1;
    std::string pending_;
    std::optional<int> exit_status_;
};

}  // namespace kps::tools
