#include "common/local_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "scoped_env.h"

namespace kps::common {
namespace {

using namespace std::chrono;

// 2026-03-04 02:05:07 UTC, a Wednesday.
const ClockReading kInstant = sys_days{2026y / March / 4} + 2h + 5min + 7s;

// The zone of each test, put back when the test ends.
class LocalClock : public ::testing::Test {
  protected:
    void use_zone(const char* zone) { env_.set("TZ", zone); }

  private:
    kps::testing::ScopedEnv env_;
};

TEST_F(LocalClock, Rfc3339WritesTheOffsetAndOnlyTheFractionDigitsNeeded) {
    use_zone("Asia/Jakarta");
    EXPECT_EQ(local_rfc3339(kInstant), "2026-03-04T09:05:07+07:00");
    EXPECT_EQ(local_rfc3339(kInstant + 250ms), "2026-03-04T09:05:07.250+07:00");
    EXPECT_EQ(local_rfc3339(kInstant + 250001us), "2026-03-04T09:05:07.250001+07:00");
    EXPECT_EQ(local_rfc3339(kInstant + 1ns), "2026-03-04T09:05:07.000000001+07:00");
    use_zone("America/St_Johns");
    EXPECT_EQ(local_rfc3339(kInstant), "2026-03-03T22:35:07-03:30");
    use_zone("UTC");
    EXPECT_EQ(local_rfc3339(kInstant), "2026-03-04T02:05:07+00:00");
}

TEST_F(LocalClock, DateAndTimeTexts) {
    use_zone("Asia/Jakarta");
    EXPECT_EQ(local_long_date(kInstant), "Wednesday, 04 March 2026");
    EXPECT_EQ(local_long_date(kInstant + days(2)), "Friday, 06 March 2026");
    EXPECT_EQ(local_long_date(kInstant + days(300)), "Tuesday, 29 December 2026");
    EXPECT_EQ(local_text(kInstant, "%H:%M"), "09:05");
    EXPECT_EQ(local_text(kInstant, "%Y-%m-%d %H:%M:%S"), "2026-03-04 09:05:07");
}

}  // namespace
}  // namespace kps::common
