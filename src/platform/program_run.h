// Starting another program directly (no shell: every argument reaches it as one word) with
// its standard streams connected to /dev/null, and waiting a while for it to end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace kps::platform {

struct ProgramExit {
    int code = 0;    // exit status, when it ended by itself
    int signal = 0;  // the signal that ended it, else 0
    bool success() const { return signal == 0 && code == 0; }
    // From the status word that waitpid reports for an ended child.
    static ProgramExit from_wait_status(int status);
};

// How the program is started beyond its arguments.
struct ProgramOptions {
    std::string working_dir;                              // empty: this process's folder
    std::optional<std::vector<std::string>> environment;  // NAME=VALUE; none: this process's
    bool own_session = false;  // a session of its own (setsid), away from this one's signals
    bool own_group = false;    // the leader of a new process group, to be ended as one
    bool keep_output = false;  // this process's standard output and error (else /dev/null)
    // The program's standard input: a pipe that holds these bytes and then ends (else
    // /dev/null). The bytes are in the pipe before the program starts, so they must fit its
    // buffer (64 KiB).
    std::optional<std::string> input;
};

// Starts the program (argv[0] looked up in PATH) and returns its process id at once; the
// caller reaps it. Fails as run_program does, or with the system's text for a pipe that cannot
// be made or an input that does not fit it.
std::expected<pid_t, std::string> start_program(const std::vector<std::string>& argv,
                                                const ProgramOptions& options = {});

// argv[0] is looked up in PATH. Waits at most `limit` for the program to end; one still
// running then is left to run, reaped in the background, and reported as nullopt. Fails with
// the system's text, " (os error ", the code and ")" when the program cannot be started.
std::expected<std::optional<ProgramExit>, std::string> run_program(
    const std::vector<std::string>& argv, std::chrono::milliseconds limit,
    const ProgramOptions& options = {});

}  // namespace kps::platform
