// Starting another program (update installer, desktop opener) without waiting for it: program
// and arguments are passed as an argument vector, never through a shell.
#pragma once

#include <expected>
#include <string>
#include <vector>

namespace kps::platform {

// Starts `program` (a path, or a name looked up on PATH) with `args` and returns at once; the
// program is reaped in the background. Fails with the system's description and
// " (os error N)" when it cannot be started.
std::expected<void, std::string> start_process(const std::string& program,
                                               const std::vector<std::string>& args);

}  // namespace kps::platform
