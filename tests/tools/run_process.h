// Runs a program of the build with arguments and an optional environment, and captures its
// exit code, standard output and standard error: the black-box way tests drive kps-invoke.
#pragma once

#include <map>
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

// `env` entries are added to (or replace those of) the current environment.
ProcessResult run_process(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& env = {},
                          const std::string& working_dir = "");

}  // namespace kps::tools
