// Runs a program of the build with arguments and an optional environment, and captures its
// exit code, standard output and standard error: the black-box way tests drive kps-invoke.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kps::tools {

struct ProcessResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// The current environment with `env` added or replaced, as NAME=VALUE lines.
std::vector<std::string> environment_with(const std::map<std::string, std::string>& env);

// Pointers to `strings`, followed by nullptr, for the exec family; valid while `strings` is.
std::vector<char*> c_strings(std::vector<std::string>& strings);

// The reading end of a pipe that already holds `input` (at most the pipe's 64 KiB) and whose
// writing end is closed, for a program's standard input; -1 when it cannot be made.
int filled_pipe(const std::string& input);

// `env` entries are added to (or replace those of) the current environment. With `input`, the
// program reads it from its standard input (filled_pipe); without, it shares this process's.
ProcessResult run_process(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& env = {},
                          const std::string& working_dir = "",
                          const std::optional<std::string>& input = std::nullopt);

}  // namespace kps::tools
