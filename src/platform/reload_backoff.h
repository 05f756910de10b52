// When to reload the page after its web content process has gone: at once after a first
// crash, and with a pause that doubles up to 30 s while the page keeps crashing soon after
// each reload, so a page that cannot stay up does not keep the kiosk busy relaunching it.
#pragma once

#include <chrono>
#include <optional>

namespace kps::platform {

class ReloadBackoff {
  public:
    using Clock = std::chrono::steady_clock;

    // A crash this soon after the last reload counts as the same trouble.
    static constexpr std::chrono::seconds kQuietPeriod{60};
    static constexpr std::chrono::milliseconds kFirstPause{1000};
    static constexpr std::chrono::milliseconds kLongestPause{30000};

    // The pause before the reload for a crash at `now`.
    std::chrono::milliseconds next_pause(Clock::time_point now);

  private:
    std::optional<Clock::time_point> last_reload_;
    std::chrono::milliseconds pause_{0};
};

}  // namespace kps::platform
