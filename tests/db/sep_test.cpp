// The SEP record upsert into the hospital system's bridging_sep.
#include "db/queries/sep.h"

#include <gtest/gtest.h>

#include "test_database.h"

namespace kps::db {
namespace {

using testing::TestDatabase;

struct SepFixture : ::testing::Test {
    TestDatabase db;
    DbPool pool = db.pool();
    std::string visit = *db.scalar("SELECT CONCAT(DATE_FORMAT(CURDATE(), '%Y/%m/%d'), '/000012')");
    std::string other_visit =
        *db.scalar("SELECT CONCAT(DATE_FORMAT(CURDATE(), '%Y/%m/%d'), '/000011')");

    BridgingSepInsert record() const {
        return BridgingSepInsert{
            .no_sep = "0301R0011226V000123",
            .no_rawat = visit,
            .tglsep = "2026-12-14",
            .tglrujukan = "2026-12-01",
            .no_rujukan = "0301U0010101P000001",
            .kdppkrujukan = "0301U001",
            .nmppkrujukan = "PUSKESMAS BULUSAN",
            .kdppkpelayanan = "0301R001",
            .nmppkpelayanan = "RSU KEROVANA",
            .jnspelayanan = "2",
            .catatan = "",
            .diagawal = "I10",
            .nmdiagnosaawal = "Essential (primary) hypertension",
            .kdpolitujuan = "INT",
            .nmpolitujuan = "PENYAKIT DALAM",
            .klsrawat = "3",
            .nomr = "000001",
            .nama_pasien = "SITI AMINAH",
            .tanggal_lahir = "1980-01-01",
            .peserta = "PEKERJA MANDIRI",
            .jkel = "P",
            .no_kartu = "0001234567890",
            .notelep = "081234567890",
            .asal_rujukan = "1. Faskes 1",
            .noskdp = "",
            .kddpjp = "12345",
            .nmdpdjp = "ANDI BPJS",
            .tujuankunjungan = "0",
            .asesmenpelayanan = "",
            .kddpjplayanan = "12345",
            .nmdpjplayanan = "ANDI BPJS",
        };
    }
};

TEST_F(SepFixture, ANewSepFillsEveryColumn) {
    ::testing::internal::CaptureStdout();
    auto saved = insert_bridging_sep(pool, record());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[VESTRA-BACKEND] ✅ Berhasil menyimpan bridging_sep: 0301R0011226V000123\n");
    ASSERT_TRUE(saved) << saved.error();
    const auto rows = db.rows("SELECT * FROM bridging_sep WHERE no_sep = '0301R0011226V000123'");
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<std::optional<std::string>> expected = {
        "0301R0011226V000123",
        visit,
        "2026-12-14",
        "2026-12-01",
        "0301U0010101P000001",
        "0301U001",
        "PUSKESMAS BULUSAN",
        "0301R001",
        "RSU KEROVANA",
        "2",
        "",
        "I10",
        "Essential (primary) hypertension",
        "INT",
        "PENYAKIT DALAM",
        "3",
        "",
        "",
        "",
        "0",
        "SEPsulvaki",  // klsnaik, pembiayaan, pjnaikkelas, lakalantas, user
        "000001",
        "SITI AMINAH",
        "1980-01-01",
        "PEKERJA MANDIRI",
        "P",
        "0001234567890",
        "2026-12-14 00:00:00",
        "1. Faskes 1",
        "0. Tidak",
        "0. Tidak",
        "081234567890",
        "0. Tidak",
        "0000-00-00",
        "",
        "0. Tidak",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "12345",
        "ANDI BPJS",
        "0",
        "",
        "",
        "",
        "12345",
        "ANDI BPJS"};
    EXPECT_EQ(rows[0], expected);
}

TEST_F(SepFixture, AKnownSepNumberOnlyTakesTheNewVisitDateAndNote) {
    ASSERT_TRUE(insert_bridging_sep(pool, record()));
    BridgingSepInsert again = record();
    again.no_rawat = other_visit;
    again.tglsep = "2026-12-15";
    again.catatan = "dibuat ulang";
    again.nmpolitujuan = "ANAK";
    again.nama_pasien = "SOMEONE ELSE";
    auto saved = insert_bridging_sep(pool, again);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(db.rows("SELECT no_rawat, tglsep, catatan, nmpolitujuan, nama_pasien, tglpulang "
                      "FROM bridging_sep WHERE no_sep = '0301R0011226V000123'"),
              (std::vector<std::vector<std::optional<std::string>>>{
                  {other_visit, "2026-12-15", "dibuat ulang", "PENYAKIT DALAM", "SITI AMINAH",
                   "2026-12-14 00:00:00"}}));
}

TEST_F(SepFixture, ARefusedRowIsReportedOnStandardError) {
    BridgingSepInsert orphan = record();
    orphan.no_rawat = "2026/01/05/999999";  // no such visit
    ::testing::internal::CaptureStderr();
    auto saved = insert_bridging_sep(pool, orphan);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().starts_with(
        "Gagal menyimpan bridging_sep: Cannot add or update a child row: a foreign key "
        "constraint fails"))
        << saved.error();
    EXPECT_EQ(err, "[VESTRA-BACKEND] ❌ " + saved.error() + "\n");

    BridgingSepInsert bad_date = record();
    bad_date.tglsep = "14-12-2026";
    auto refused = insert_bridging_sep(pool, bad_date);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "Gagal menyimpan bridging_sep: Incorrect date value: '14-12-2026' for column `" +
                  db.params().database + "`.`bridging_sep`.`tglsep` at row 1");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM bridging_sep WHERE no_sep = '0301R0011226V000123'"),
              "0");
}

// A patient without a birth date or a referral without a date still gets the SEP recorded on
// a strict server, with NULL where the date is unknown.
TEST_F(SepFixture, EmptyAndZeroDatesAreStoredAsNull) {
    struct Case {
        std::string_view tglrujukan;
        std::string_view tanggal_lahir;
        std::optional<std::string> stored_rujukan;
        std::optional<std::string> stored_lahir;
    };
    const Case cases[] = {
        {"", "", std::nullopt, std::nullopt},
        {"0000-00-00", "  ", std::nullopt, std::nullopt},
        {"0000-00-00 00:00:00", "1980-01-01", std::nullopt, "1980-01-01"},
        {"2026-12-01", "", "2026-12-01", std::nullopt},
    };
    for (const Case& c : cases) {
        db.exec("DELETE FROM bridging_sep");
        BridgingSepInsert sep = record();
        sep.tglrujukan = c.tglrujukan;
        sep.tanggal_lahir = c.tanggal_lahir;
        auto saved = insert_bridging_sep(pool, sep);
        ASSERT_TRUE(saved) << saved.error();
        EXPECT_EQ(db.rows("SELECT tglrujukan, tanggal_lahir, tglkkl FROM bridging_sep"),
                  (std::vector<std::vector<std::optional<std::string>>>{
                      {c.stored_rujukan, c.stored_lahir, "0000-00-00"}}))
            << "tglrujukan '" << c.tglrujukan << "', tanggal_lahir '" << c.tanggal_lahir << "'";
    }
    EXPECT_NE(db.scalar("SELECT @@GLOBAL.sql_mode")->find("STRICT_TRANS_TABLES"), std::string::npos)
        << "the test server runs in strict mode";
}

// A server that also refuses zero dates (NO_ZERO_DATE, as MySQL 8 by default): the kiosk's
// session accepts the hospital system's "no date" zero in tglkkl, and unknown dates are NULL.
TEST_F(SepFixture, AServerThatRefusesZeroDatesStillRecordsTheSep) {
    db.exec("SET GLOBAL sql_mode = CONCAT(@@GLOBAL.sql_mode, ',NO_ZERO_DATE,NO_ZERO_IN_DATE')");
    auto created = ConnectionPool::create(db.params(), PoolSettings{});
    db.exec(
        "SET GLOBAL sql_mode = REPLACE(@@GLOBAL.sql_mode, ',NO_ZERO_DATE,NO_ZERO_IN_DATE', '')");
    ASSERT_TRUE(created) << created.error();
    BridgingSepInsert sep = record();
    sep.tglrujukan = "0000-00-00";
    sep.tanggal_lahir = "";
    auto saved = insert_bridging_sep(*created, sep);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(db.rows("SELECT tglrujukan, tanggal_lahir, tglkkl FROM bridging_sep "
                      "WHERE no_sep = '0301R0011226V000123'"),
              (std::vector<std::vector<std::optional<std::string>>>{
                  {std::nullopt, std::nullopt, "0000-00-00"}}));
    auto mode = (*created)->run("SELECT @@SESSION.sql_mode AS m");
    ASSERT_TRUE(mode);
    const std::string text = RowReader(*mode, 0).text("m");
    EXPECT_EQ(text.find("NO_ZERO"), std::string::npos) << text;
    EXPECT_NE(text.find("STRICT_TRANS_TABLES"), std::string::npos) << text;
    EXPECT_EQ(text.find(",,"), std::string::npos) << text;
}

}  // namespace
}  // namespace kps::db
