#include "platform/reload_backoff.h"

#include <algorithm>

namespace kps::platform {

std::chrono::milliseconds ReloadBackoff::next_pause(Clock::time_point now) {
    if (!last_reload_ || now - *last_reload_ >= kQuietPeriod) {
        pause_ = std::chrono::milliseconds(0);
    } else {
        pause_ = std::clamp(pause_ * 2, kFirstPause, kLongestPause);
    }
    last_reload_ = now + pause_;
    return pause_;
}

}  // namespace kps::platform
