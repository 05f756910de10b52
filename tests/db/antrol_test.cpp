// The two queue task-time tables the kiosk creates and writes.
#include "db/queries/antrol.h"

#include <gtest/gtest.h>

#include "test_database.h"

namespace kps::db {
namespace {

using testing::TestDatabase;

constexpr const char* kZero = "0000-00-00 00:00:00";

bool table_exists(const TestDatabase& db, const std::string& table) {
    return db.scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" +
                     db.params().database + "' AND TABLE_NAME = '" + table + "'") == "1";
}

TEST(QueueRecords, RegisteredVisitsGetOneRowWhoseTaskTimesAreKept) {
    TestDatabase db;
    auto pool = db.pool();
    save_taskid_status200(pool, "2026/01/05/000042");
    EXPECT_TRUE(table_exists(db, "referensi_mobilejkn_bpjs_taskid_status200"));
    EXPECT_FALSE(table_exists(db, "qorel_referensi_mobilejkn_bpjs_taskid_status201"));
    const std::vector<std::optional<std::string>> fresh = {
        "2026/01/05/000042", kZero, kZero, kZero, kZero, kZero, kZero, kZero};
    EXPECT_EQ(db.rows("SELECT * FROM referensi_mobilejkn_bpjs_taskid_status200"),
              (std::vector<std::vector<std::optional<std::string>>>{fresh}));

    db.exec(
        "UPDATE referensi_mobilejkn_bpjs_taskid_status200 SET taskid3 = '2026-01-05 "
        "08:30:00'");
    save_taskid_status200(pool, "2026/01/05/000042");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM referensi_mobilejkn_bpjs_taskid_status200"), "1");
    EXPECT_EQ(db.scalar("SELECT taskid3 FROM referensi_mobilejkn_bpjs_taskid_status200"),
              "2026-01-05 08:30:00");
}

TEST(QueueRecords, FailedRegistrationsKeepTheLatestFailure) {
    TestDatabase db;
    auto pool = db.pool();
    save_taskid_status201(pool, "2026/01/05/000042", "Gagal: kuota penuh", "500");
    EXPECT_TRUE(table_exists(db, "qorel_referensi_mobilejkn_bpjs_taskid_status201"));
    // Age the row so that a refresh of tgl_input shows.
    db.exec(
        "UPDATE qorel_referensi_mobilejkn_bpjs_taskid_status201 SET tgl_input = "
        "'2020-01-01 00:00:00'");

    save_taskid_status201(pool, "2026/01/05/000042", "Gagal: kuota penuh", "500");
    EXPECT_EQ(db.rows("SELECT pesan, code, tgl_input FROM "
                      "qorel_referensi_mobilejkn_bpjs_taskid_status201"),
              (std::vector<std::vector<std::optional<std::string>>>{
                  {"Gagal: kuota penuh", "500", "2020-01-01 00:00:00"}}))
        << "the same failure again changes nothing";

    save_taskid_status201(pool, "2026/01/05/000042", "Gagal: server sibuk", "503");
    const auto rows = db.rows(
        "SELECT pesan, code, tgl_input > '2020-01-01 00:00:00' FROM "
        "qorel_referensi_mobilejkn_bpjs_taskid_status201");
    EXPECT_EQ(rows, (std::vector<std::vector<std::optional<std::string>>>{
                        {"Gagal: server sibuk", "503", "1"}}));
}

TEST(QueueRecords, RejectedWritesAreSilent) {
    TestDatabase db;
    auto pool = db.pool();
    // Too long for the key column, and a code too long for its column (strict mode).
    save_taskid_status200(pool, "2026/01/05/0000420000");
    save_taskid_status201(pool, "2026/01/05/000042", "gagal", "12345678901");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM referensi_mobilejkn_bpjs_taskid_status200"), "0");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM qorel_referensi_mobilejkn_bpjs_taskid_status201"),
              "0");
    // A visit can be in both tables.
    save_taskid_status201(pool, "2026/01/05/000043", "gagal", "500");
    save_taskid_status200(pool, "2026/01/05/000043");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM referensi_mobilejkn_bpjs_taskid_status200 s JOIN "
                        "qorel_referensi_mobilejkn_bpjs_taskid_status201 f USING (no_rawat)"),
              "1");
}

TEST(QueueRecords, TablesMatchTheirDefinitions) {
    TestDatabase db;
    auto pool = db.pool();
    save_taskid_status200(pool, "A");
    save_taskid_status201(pool, "A", "x", "500");
    const auto columns = db.rows(
        "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA, "
        "CHARACTER_SET_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
        "AND TABLE_NAME IN ('referensi_mobilejkn_bpjs_taskid_status200', "
        "'qorel_referensi_mobilejkn_bpjs_taskid_status201') ORDER BY TABLE_NAME, "
        "ORDINAL_POSITION");
    using Row = std::vector<std::optional<std::string>>;
    const std::string q = "qorel_referensi_mobilejkn_bpjs_taskid_status201";
    const std::string r = "referensi_mobilejkn_bpjs_taskid_status200";
    std::vector<Row> expected = {
        {q, "no_rawat", "varchar(17)", "NO", std::nullopt, "", "latin1"},
        {q, "pesan", "text", "YES", "NULL", "", "latin1"},
        {q, "code", "varchar(10)", "YES", "NULL", "", "latin1"},
        {q, "tgl_input", "timestamp", "YES", "current_timestamp()", "on update current_timestamp()",
         std::nullopt},
        {r, "no_rawat", "varchar(17)", "NO", std::nullopt, "", "latin1"},
    };
    for (int i = 1; i <= 7; ++i) {
        expected.push_back({r, "taskid" + std::to_string(i), "varchar(19)", "YES",
                            "'0000-00-00 00:00:00'", "", "latin1"});
    }
    EXPECT_EQ(columns, expected);
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(COLUMN_NAME) FROM information_schema.KEY_COLUMN_USAGE "
                        "WHERE TABLE_SCHEMA = DATABASE() AND CONSTRAINT_NAME = 'PRIMARY' AND "
                        "TABLE_NAME LIKE '%taskid%'"),
              "no_rawat,no_rawat");
}

}  // namespace
}  // namespace kps::db
