// A program of the build started in the background, for tests that interact with it while it
// runs (a window under Xvfb): its standard output is read line by line as it arrives, its
// standard error passes through to the test's own. Killed on destruction if still running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kps::tools {

// How long a test waits for a program to say it is ready (a line, a window, a painted page).
// The wait ends as soon as the program is ready or has ended; this bound only gives up on a
// program that hangs, and is long enough for a start on a small or heavily loaded machine.
inline constexpr std::chrono::seconds kReadyLimit{180};

class RunningProcess {
  public:
    // `env` entries are added to (or replace those of) the current environment. With `input`,
    // the program reads it from its standard input; without, it shares this process's.
    RunningProcess(const std::vector<std::string>& argv,
                   const std::map<std::string, std::string>& env = {},
                   const std::optional<std::string>& input = std::nullopt);
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;
    ~RunningProcess();

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The first line of standard output (without its newline) that begins with `prefix`, read
    // within `limit`; nullopt when the output ends or the time is up first.
    std::optional<std::string> wait_for_line(std::string_view prefix,
                                             std::chrono::milliseconds limit);
    // Every line read so far.
    const std::vector<std::string>& lines() const { return lines_; }

    // The exit code (128 + signal for a killed program) within `limit`, else nullopt.
    std::optional<int> wait_exit(std::chrono::milliseconds limit);

  private:
    bool read_more(std::chrono::milliseconds limit);

    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
    size_t scanned_ = 0;
    std::optional<int> exit_code_;
};

}  // namespace kps::tools
