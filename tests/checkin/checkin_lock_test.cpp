// The per-patient check-in lock: one holder per key, refusals that never wait, release on
// every path.
#include "checkin/checkin_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <optional>
#include <thread>
#include <vector>

#include "checkin_scenario.h"

namespace kps::checkin {
namespace {

using testing::CapturedLogs;
using testing::has_line;

constexpr std::string_view kBusy =
    "Proses check-in untuk pasien ini (2026/01/05/000123) sedang berjalan di sistem. Mohon tunggu "
    "sejenak.";

TEST(CheckinLock, ConcurrentCallsForOneKeyLetExactlyOneIn) {
    constexpr int kCallers = 16;
    std::barrier start(kCallers);
    std::atomic<int> winners = 0;
    std::vector<std::string> refusals(kCallers);
    bool taken_again = false;
    CapturedLogs logs;
    {
        std::vector<std::optional<CheckinLockGuard>> guards(kCallers);
        std::vector<std::thread> callers;
        for (int i = 0; i < kCallers; ++i) {
            callers.emplace_back([&, i] {
                start.arrive_and_wait();
                auto guard = acquire_checkin_lock("2026/01/05/000123");
                if (guard) {
                    ++winners;
                    guards[i].emplace(std::move(*guard));
                } else {
                    refusals[i] = guard.error();
                }
            });
        }
        for (auto& t : callers) t.join();
    }
    // Every guard is gone: the key can be taken again.
    taken_again = acquire_checkin_lock("2026/01/05/000123").has_value();
    logs.stop();

    EXPECT_EQ(winners.load(), 1);
    EXPECT_EQ(std::count(refusals.begin(), refusals.end(), kBusy), kCallers - 1);
    EXPECT_TRUE(taken_again);
    const std::string err = logs.err();
    EXPECT_TRUE(has_line(err, "[VESTRA-BACKEND] ⚠️ " + std::string(kBusy))) << err;
    const std::string out = logs.out();
    const std::string acquired =
        "[VESTRA-BACKEND] 🔒 [LOCK ACQUIRED] Kunci pemrosesan aktif untuk: 2026/01/05/000123";
    const std::string released =
        "[VESTRA-BACKEND] 🔓 [LOCK RELEASED] Kunci pemrosesan dilepas untuk: 2026/01/05/000123";
    // The winner's acquire and release, then the second acquire and release.
    const auto first_acquired = out.find(acquired);
    const auto first_released = out.find(released);
    ASSERT_NE(first_acquired, std::string::npos) << out;
    ASSERT_NE(first_released, std::string::npos) << out;
    EXPECT_LT(first_acquired, first_released);
    EXPECT_NE(out.find(acquired, first_released), std::string::npos) << out;
}

TEST(CheckinLock, KeysAreComparedByteForByte) {
    auto visit = acquire_checkin_lock("000789");
    ASSERT_TRUE(visit);
    for (const std::string_view other : {"onsite:000789", "000789 ", "ABC", "abc"}) {
        EXPECT_TRUE(acquire_checkin_lock(other)) << other;
    }
    auto upper = acquire_checkin_lock("ABC");
    ASSERT_TRUE(upper);
    EXPECT_TRUE(acquire_checkin_lock("abc"));
    EXPECT_FALSE(acquire_checkin_lock("ABC"));
}

TEST(CheckinLock, AFailedCheckinLeavesNoKeyBehind) {
    const auto checkin = [](bool fail) -> std::expected<int, std::string> {
        auto guard = acquire_checkin_lock("onsite:000001");
        if (!guard) return std::unexpected(guard.error());
        if (fail) return std::unexpected(std::string("Gagal"));
        return 1;
    };
    EXPECT_FALSE(checkin(true));
    EXPECT_TRUE(checkin(false));
    // A guard moved into the running check-in releases once, from its new owner.
    bool refused_while_held = false;
    CapturedLogs logs;
    {
        auto guard = acquire_checkin_lock("moved");
        if (guard) {
            CheckinLockGuard owner = std::move(*guard);
            refused_while_held = !acquire_checkin_lock("moved");
        }
    }
    logs.stop();
    EXPECT_TRUE(refused_while_held);
    const std::string out = logs.out();
    const std::string released =
        "[VESTRA-BACKEND] 🔓 [LOCK RELEASED] Kunci pemrosesan dilepas untuk: moved";
    const auto first = out.find(released);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(released, first + 1), std::string::npos) << out;
}

}  // namespace
}  // namespace kps::checkin
