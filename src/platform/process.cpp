#include "platform/process.h"

#include <chrono>

#include "platform/program_run.h"

namespace kps::platform {

std::expected<void, std::string> start_process(const std::string& program,
                                               const std::vector<std::string>& args) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    auto started = run_program(argv, std::chrono::milliseconds(0));
    if (!started) return std::unexpected(started.error());
    return {};
}

}  // namespace kps::platform
