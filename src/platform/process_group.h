// Waiting, with a bound, for a helper program started as the leader of its own process group
// (start_program with own_group): a run that outlasts the bound is ended together with
// everything it started in its group.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

#include "platform/program_run.h"

namespace kps::platform {

// Waits for the group leader `pid` to end, at most `limit`. Past the limit the whole group is
// ended (SIGTERM, then SIGKILL after a short grace), the leader is reaped and the result is
// nullopt. In every case the leader leaves no zombie behind.
std::optional<ProgramExit> wait_or_end_group(pid_t pid, std::chrono::milliseconds limit);

}  // namespace kps::platform
