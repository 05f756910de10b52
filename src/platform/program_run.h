// Starting another program directly (no shell: every argument reaches it as one word) with
// its standard streams connected to /dev/null, and waiting for it to end.
#pragma once

#include <expected>
#include <string>
#include <vector>

namespace kps::platform {

struct ProgramExit {
    int code = 0;    // exit status, when it ended by itself
    int signal = 0;  // the signal that ended it, else 0
    bool success() const { return signal == 0 && code == 0; }
};

// argv[0] is looked up in PATH. Fails with the system's text, " (os error ", the code and ")"
// when the program cannot be started.
std::expected<ProgramExit, std::string> run_program(const std::vector<std::string>& argv);

}  // namespace kps::platform
