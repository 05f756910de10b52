// Finding the application's main window, with the two ways the search goes on when there is
// none: a process that runs without its window is given a while and then ended, and an
// application that is not running is started and waited for. A drive may also look for the
// window where the X server does not show it (`elsewhere`, called on each pass that finds no
// window): a window seen there keeps its process from being ended.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "app_start.h"
#include "platform/process_table.h"
#include "timing.h"

namespace kps::biometric_driver {

using namespace std::chrono_literals;

inline constexpr milliseconds kSearchInterval = 150ms;
inline constexpr milliseconds kWindowlessGrace = 3000ms;
inline constexpr milliseconds kAfterKill = 300ms;
inline constexpr milliseconds kStartLimit = 25000ms;
// For a window seen elsewhere to show on the X server, beyond the grace: Wine maps a window
// moved back onto the screen, and the window manager takes it, in their own time; not scaled.
inline constexpr milliseconds kShowLimit = 3000ms;

// What the search for a running application's window found.
template <typename Found>
struct RunningSearch {
    Found window;
    // No window showed on the X server, but `elsewhere` saw the application's: its process was
    // not ended, and no other should be started.
    bool seen_elsewhere = false;
};

// `find` returns the window (an optional), `elsewhere` whether the window is seen elsewhere.
// When `find` finds none while a process named `process_name` runs, both are tried every
// 150 ms for 3 s, and `find` for up to 3 s more once `elsewhere` saw the window; a process
// whose window neither sees then is hung or half-started, so every process of that name is
// ended, to be started afresh.
template <typename Find, typename Elsewhere>
auto find_running(std::string_view process_name, Find find, Elsewhere elsewhere)
    -> RunningSearch<decltype(find())> {
    RunningSearch<decltype(find())> search{find()};
    if (search.window || platform::processes_named(process_name).empty()) return search;
    const auto look = [&] {
        if ((search.window = find()).has_value()) return true;
        if (elsewhere()) search.seen_elsewhere = true;
        return false;
    };
    poll_until(bound(kWindowlessGrace), kSearchInterval, look);
    if (!search.window && search.seen_elsewhere) poll_until(kShowLimit, kSearchInterval, look);
    if (!search.window && !search.seen_elsewhere) {
        platform::kill_processes_named(process_name);
        pause(kAfterKill);
    }
    return search;
}

template <typename Find>
auto find_running(std::string_view process_name, Find find) -> decltype(find()) {
    return find_running(process_name, find, [] { return false; }).window;
}

// Starts the application at `path` and tries `find` (and `elsewhere` after it, when it finds
// nothing) every 150 ms for up to 25 s. None at once when it cannot be started: nothing will
// show.
template <typename Find, typename Elsewhere>
auto start_and_find(const std::string& path, Find find, Elsewhere elsewhere) -> decltype(find()) {
    decltype(find()) window;
    if (!start_app(path)) return window;
    poll_until(bound(kStartLimit), kSearchInterval, [&] {
        if ((window = find()).has_value()) return true;
        elsewhere();
        return false;
    });
    return window;
}

template <typename Find>
auto start_and_find(const std::string& path, Find find) -> decltype(find()) {
    return start_and_find(path, find, [] { return false; });
}

}  // namespace kps::biometric_driver
