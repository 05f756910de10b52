#include "platform/reload_backoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace kps::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(ReloadBackoff, PausesGrowWhileThePageKeepsCrashingAndResetOnceItStaysUp) {
    ReloadBackoff backoff;
    auto now = ReloadBackoff::Clock::now();
    struct Step {
        milliseconds since_last_reload;
        milliseconds pause;
    };
    const std::vector<Step> steps = {
        {seconds(0), milliseconds(0)},  // the first crash reloads at once
        {seconds(2), seconds(1)},      {seconds(2), seconds(2)},  {seconds(2), seconds(4)},
        {seconds(2), seconds(8)},      {seconds(2), seconds(16)}, {seconds(2), seconds(30)},
        {seconds(59), seconds(30)},  // still within the quiet period: the cap holds
        {seconds(60), seconds(0)},   // up for a minute: trouble is over
        {seconds(5), seconds(1)},
    };
    milliseconds last_pause{0};
    for (size_t i = 0; i < steps.size(); ++i) {
        now += last_pause + steps[i].since_last_reload;
        last_pause = backoff.next_pause(now);
        EXPECT_EQ(last_pause, steps[i].pause) << "crash " << i + 1;
    }
}

}  // namespace
}  // namespace kps::platform
