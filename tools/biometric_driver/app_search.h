// Finding the application's main window, with the two ways the search goes on when there is
// none: a process that runs without its window is given a while and then ended, and an
// application that is not running is started and waited for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app_start.h"
#include "platform/process_table.h"
#include "timing.h"

namespace kps::biometric_driver {

using namespace std::chrono_literals;

inline constexpr milliseconds kSearchInterval = 150ms;
inline constexpr milliseconds kWindowlessGrace = 3000ms;
inline constexpr milliseconds kAfterKill = 300ms;
inline constexpr milliseconds kStartLimit = 25000ms;

// `find` returns the window (an optional). When it finds none while a process named
// `process_name` runs, it is tried every 150 ms for 3 s; a process still without its window
// is hung or half-started, so every process of that name is ended, to be started afresh.
template <typename Find>
auto find_running(std::string_view process_name, Find find) -> decltype(find()) {
    auto window = find();
    if (window || platform::processes_named(process_name).empty()) return window;
    poll_until(bound(kWindowlessGrace), kSearchInterval,
               [&] { return (window = find()).has_value(); });
    if (!window) {
        platform::kill_processes_named(process_name);
        pause(kAfterKill);
    }
    return window;
}

// Starts the application at `path` and tries `find` every 150 ms for up to 25 s. None at once
// when it cannot be started: nothing will show.
template <typename Find>
auto start_and_find(const std::string& path, Find find) -> decltype(find()) {
    decltype(find()) window;
    if (!start_app(path)) return window;
    poll_until(bound(kStartLimit), kSearchInterval, [&] { return (window = find()).has_value(); });
    return window;
}

}  // namespace kps::biometric_driver
