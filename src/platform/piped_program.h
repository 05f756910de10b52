// A helper program that this process talks to: started directly (no shell) with pipes on its
// standard input and output, its standard error on /dev/null. Every write and read has a
// deadline, so a helper that hangs cannot hold the caller.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kps::platform {

class PipedProgram {
  public:
    using Deadline = std::chrono::steady_clock::time_point;

    // argv[0] is looked up in PATH; `environment` (NAME=VALUE) replaces this process's. Fails
    // with the system's text, " (os error ", the code and ")" when it cannot be started.
    static std::expected<PipedProgram, std::string> start(
        const std::vector<std::string>& argv, const std::vector<std::string>& environment);

    PipedProgram(PipedProgram&& other) noexcept;
    PipedProgram& operator=(PipedProgram&& other) noexcept;
    PipedProgram(const PipedProgram&) = delete;
    PipedProgram& operator=(const PipedProgram&) = delete;
    // Ends the program at once (end with no grace).
    ~PipedProgram();

    pid_t pid() const { return pid_; }

    // Writes all of `bytes` to the program's input, straight from the caller's memory (no copy
    // is kept here); false when the program has closed its input or the deadline passed first.
    bool write(std::string_view bytes, Deadline deadline);
    // The next line of the program's output, without its newline; nullopt when the output ends
    // or the deadline passes first.
    std::optional<std::string> read_line(Deadline deadline);

    // Closes the program's input, its cue to end; waits up to `grace` for it, then kills it.
    // The program is reaped in every case. Nothing for a program already ended this way.
    void end(std::chrono::milliseconds grace);

  private:
    PipedProgram(pid_t pid, int input, int output) : pid_(pid), input_(input), output_(output) {}

    pid_t pid_ = -1;
    int input_ = -1;   // the program's standard input, written here
    int output_ = -1;  // the program's standard output, read here
    std::string pending_;
};

}  // namespace kps::platform
