// A helper program run in a process group of its own, with an environment chosen by the
// caller and the kiosk's standard output and error, waited for with a bound: a run that
// outlasts the bound is ended together with everything it started in its group.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "platform/program_run.h"

namespace kps::platform {

// Starts argv[0] (a path) with `env` as its whole environment ("NAME=value" entries), as the
// leader of a new process group; standard input is /dev/null and no other file of the kiosk
// stays open in it. Fails with the system's text and " (os error N)".
std::expected<pid_t, std::string> start_group_leader(const std::vector<std::string>& argv,
                                                     const std::vector<std::string>& env);

// Waits for the group leader `pid` to end, at most `limit`. Past the limit the whole group is
// ended (SIGTERM, then SIGKILL after a short grace), the leader is reaped and the result is
// nullopt. In every case the leader leaves no zombie behind.
std::optional<ProgramExit> wait_or_end_group(pid_t pid, std::chrono::milliseconds limit);

}  // namespace kps::platform
