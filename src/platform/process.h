// Starting other programs (update installer, desktop opener, helper scripts) as separate
// processes: program and arguments are passed as an argument vector, never through a shell.
#pragma once

#include <sys/types.h>

#include <expected>
#include <string>
#include <vector>

namespace kps::platform {

// Starts `program` (a path, or a name looked up on PATH) with `args`, without waiting for it.
// The child is reaped in the background so it never lingers as a zombie. Fails with the
// system's description and " (os error N)" when the program cannot be started.
std::expected<pid_t, std::string> start_process(const std::string& program,
                                                const std::vector<std::string>& args);

}  // namespace kps::platform
