// The same-day SEP limit on a real hospital database: which SEPs count against which visit.
#include "checkin/same_day_limit.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "checkin_scenario.h"
#include "db/session.h"

namespace kps::checkin {
namespace {

using db::testing::Sample;
using db::testing::TestDatabase;
using testing::CapturedLogs;
using testing::has_line;

constexpr std::string_view kCard = "0007777777777";
constexpr std::string_view kEmergencyRefusal =
    "Maaf, sebelumnya sudah dilakukan 3x pembuatan SEP di jenis pelayanan yang sama (Gawat "
    "Darurat) pada hari ini..!!";
constexpr std::string_view kOutpatientRefusal =
    "Maaf, sebelumnya sudah dilakukan pembuatan SEP di jenis pelayanan yang sama (Rawat Jalan) "
    "pada hari ini..!!";

// One SEP of the card; `day` 0 is today. NULL clinic texts are written as the SQL word NULL.
struct Sep {
    std::string_view kdpoli;
    std::string_view nmpoli;
    int day = 0;
    std::string_view jns = "2";
    std::string_view card = kCard;
};

void add_seps(const TestDatabase& db, std::initializer_list<Sep> seps) {
    int n = 0;
    for (const Sep& s : seps) {
        ++n;
        const auto quoted = [](std::string_view v) {
            return v == "NULL" ? std::string("NULL") : fmt::format("'{}'", v);
        };
        // SEPs need a visit row (foreign key); every SEP gets one of its own.
        db.exec(fmt::format(
            "SET SESSION sql_mode = '';"
            "INSERT INTO reg_periksa (no_reg, no_rawat, tgl_registrasi, jam_reg, kd_dokter, "
            "no_rkm_medis, kd_poli, stts, kd_pj) VALUES ('001', CONCAT(DATE_FORMAT(CURDATE() + "
            "INTERVAL {0} DAY, '%Y/%m/%d'), '/0009{1:02}'), CURDATE() + INTERVAL {0} DAY, "
            "'08:00:00', 'D001', '000001', 'INT', 'Belum', 'BPJ');"
            "INSERT INTO bridging_sep (no_sep, no_rawat, tglsep, jnspelayanan, no_kartu, "
            "kdpolitujuan, nmpolitujuan) VALUES ('SEP{1:02}', CONCAT(DATE_FORMAT(CURDATE() + "
            "INTERVAL {0} DAY, '%Y/%m/%d'), '/0009{1:02}'), CURDATE() + INTERVAL {0} DAY, '{2}', "
            "'{3}', {4}, {5})",
            s.day, n, s.jns, s.card, quoted(s.kdpoli), quoted(s.nmpoli)));
    }
}

TEST(SameDaySepLimit, CountsEachKindOfSepApart) {
    const struct {
        const char* name;
        std::initializer_list<Sep> seps;
        bool emergency;
        std::string_view refusal;  // empty: allowed
    } cases[] = {
        {"no SEP today", {}, false, ""},
        {"one outpatient SEP", {{"INT", "PENYAKIT DALAM"}}, false, kOutpatientRefusal},
        {"two emergency SEPs", {{"IGD", "GAWAT DARURAT"}, {"IGD", "GAWAT DARURAT"}}, true, ""},
        {"three emergency SEPs",
         {{"IGD", "GAWAT DARURAT"}, {"IGD", "Darurat"}, {"UGD", "gawat darurat"}},
         true,
         kEmergencyRefusal},
        // An emergency SEP coded IGD under another name is still an emergency SEP: it does not
        // block the outpatient SEP and counts towards the emergency three.
        {"an IGD-coded SEP does not block an outpatient SEP",
         {{"IGD", "INSTALASI GAWAT"}},
         false,
         ""},
        {"coded igd counts as emergency",
         {{"IGD", "INSTALASI GAWAT"}, {"igd2", "IGD MALAM"}, {"X", "DARURAT"}},
         true,
         kEmergencyRefusal},
        {"outpatient SEPs do not count for an emergency",
         {{"INT", "PENYAKIT DALAM"}, {"ANA", "ANAK"}, {"BED", "BEDAH"}},
         true,
         ""},
        {"other days, other cards, inpatient SEPs",
         {{"INT", "PENYAKIT DALAM", -1},
          {"INT", "PENYAKIT DALAM", 0, "1"},
          {"INT", "PENYAKIT DALAM", 0, "2", "0008888888888"}},
         false,
         ""},
        {"a NULL clinic name counts for neither", {{"NULL", "NULL"}}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db(Sample::Load);
        add_seps(db, c.seps);
        CapturedLogs logs;
        const auto result =
            check_same_day_sep_limit(db.pool(), kCard, testing::today(db), c.emergency);
        logs.stop();
        if (c.refusal.empty()) {
            EXPECT_TRUE(result);
            EXPECT_EQ(logs.err(), "");
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), c.refusal);
            EXPECT_TRUE(has_line(logs.err(), "[VESTRA-BACKEND] ❌ " + std::string(c.refusal)));
        }
    }
}

TEST(SameDaySepLimit, AnUnreachableDatabaseAllowsTheSep) {
    TestDatabase db(Sample::Load);
    add_seps(db, {{"INT", "PENYAKIT DALAM"}});
    const auto pool = db.pool();
    db.exec("RENAME TABLE bridging_sep TO bridging_sep_elsewhere");
    EXPECT_TRUE(check_same_day_sep_limit(pool, kCard, testing::today(db), false));
}

// Under the check-in's locks, just before the SEP is asked for, a count that cannot run
// refuses: an SEP issued past the limit cannot be taken back.
TEST(SameDaySepLimit, UnderTheLocksACountThatCannotRunRefuses) {
    TestDatabase db(Sample::Load);
    const auto pool = db.pool();
    auto session = db::Session::borrow(pool);
    ASSERT_TRUE(session) << session.error().message;
    EXPECT_TRUE(check_same_day_sep_limit(*session, kCard, testing::today(db), false, 0));
    const auto pending = check_same_day_sep_limit(*session, kCard, testing::today(db), false, 1);
    ASSERT_FALSE(pending) << "an SEP of the journal counts like a recorded one";
    EXPECT_EQ(pending.error(),
              "Maaf, sebelumnya sudah dilakukan pembuatan SEP di jenis pelayanan yang sama (Rawat "
              "Jalan) pada hari ini..!!");

    db.exec("RENAME TABLE bridging_sep TO bridging_sep_elsewhere");
    CapturedLogs logs;
    const auto result = check_same_day_sep_limit(*session, kCard, testing::today(db), false, 0);
    ASSERT_FALSE(result);
    EXPECT_TRUE(
        result.error().starts_with("Gagal menghitung SEP hari ini di database SIMRS: "
                                   "Table '"))
        << result.error();
    EXPECT_TRUE(has_line(logs.err(), "[VESTRA-BACKEND] ❌ " + result.error()));
}

}  // namespace
}  // namespace kps::checkin
