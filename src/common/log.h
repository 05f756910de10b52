// Log lines: every event is one line on standard output or standard error, beginning with
// the tag of the part that writes it (for example "[VESTRA-BACKEND]"). There is no log file.
#pragma once

#include <fmt/format.h>

#include <string_view>

namespace kps::common {

// Writes `line` and a newline to standard output as one write, so lines from different
// threads never interleave.
void log_out(std::string_view line);
// The same on standard error.
void log_err(std::string_view line);

// Like log_out, but tells whether the line was taken: false when standard output refused it
// (for example a pipe whose reader has gone). A stream that is not open at all takes lines
// silently. For console tools whose exit status depends on their output.
[[nodiscard]] bool try_log_out(std::string_view line);
// The same on standard error.
[[nodiscard]] bool try_log_err(std::string_view line);

template <typename... Args>
void log_out(fmt::format_string<Args...> format, Args&&... args) {
    log_out(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
}

template <typename... Args>
void log_err(fmt::format_string<Args...> format, Args&&... args) {
    log_err(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
}

}  // namespace kps::common
