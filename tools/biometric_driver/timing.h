// The pauses and bounds of a drive. Pauses are the short waits that give the application time
// to react to one step; bounds are how long the driver waits for the application to reach a
// state. KPS_BIOMETRIC_TIME_SCALE (a positive number, default 1) scales the bounds, for tests
// whose fake application reacts at once; the real values stand otherwise.
#pragma once

#include <chrono>

namespace kps::biometric_driver {

using std::chrono::milliseconds;

void pause(milliseconds length);

// `length` scaled by KPS_BIOMETRIC_TIME_SCALE.
milliseconds bound(milliseconds length);

// Calls `check` every `interval` until it returns true or `limit` (a bound, already scaled)
// has passed; the result of the last call.
template <typename Check>
bool poll_until(milliseconds limit, milliseconds interval, Check check) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (check()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pause(interval);
    }
}

}  // namespace kps::biometric_driver
