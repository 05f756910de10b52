// The numbers the README gives for the demo find what a newcomer needs on each road.
#include <gtest/gtest.h>

#include "checkin_road.h"

namespace kps::checkin::testing {
namespace {

TEST(DemoNumbers, FindTheMobileJknBookingItsFingerprintAndTheSelfPayBooking) {
    CheckinRoad road;
    for (const std::string identifier :
         {"0004444444444", "000004", "3374010404850004", "DEMO001"}) {
        const auto r = road.run("search_booking_mobilejkn", {{"identifier", identifier}});
        const Json found = answer(r)["ok"];
        ASSERT_TRUE(found.is_array() && !found.empty()) << identifier << "\n" << r.out << r.err;
        EXPECT_EQ(found[0]["no_rawat"], visit_of_today("000040")) << identifier;
    }
    const auto fingerprint = road.run("check_bpjs_fingerprint", {{"noKartu", "0004444444444"}});
    EXPECT_EQ(answer(fingerprint)["ok"]["response"]["kode"], "1")
        << fingerprint.out << fingerprint.err;

    const auto umum = road.run("search_booking_umum", {{"norm", "000002"}});
    const Json bookings = answer(umum)["ok"];
    ASSERT_TRUE(bookings.is_array() && bookings.size() == 1u) << umum.out << umum.err;
    EXPECT_EQ(bookings[0]["kd_poli"], "ANA");
    EXPECT_EQ(bookings[0]["kd_dokter"], "D002");
}

}  // namespace
}  // namespace kps::checkin::testing
