// What a statement reports besides its rows: affected-row counts, TIME columns, the server's
// error number, and the read time-out that bounds a statement on a server that does not
// answer.
#include <gtest/gtest.h>

#include <chrono>

#include "db/connection_pool.h"
#include "db/row_reader.h"
#include "test_database.h"

namespace kps::db {
namespace {

using namespace std::chrono_literals;
using testing::Sample;
using testing::TestDatabase;

TEST(StatementOutcome, WritesCountTheRowsTheyChanged) {
    TestDatabase db(Sample::None);
    auto pool = db.pool();
    db.exec("CREATE TABLE t (k INT PRIMARY KEY, v VARCHAR(10))");
    struct Case {
        std::string_view sql;
        std::uint64_t affected;
    };
    const Case cases[] = {
        {"INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c')", 3},
        {"UPDATE t SET v = 'x' WHERE k >= 2", 2},
        {"UPDATE t SET v = 'x' WHERE k >= 2", 0},  // nothing changed
        {"INSERT INTO t VALUES (4, 'd') ON DUPLICATE KEY UPDATE v = VALUES(v)", 1},
        {"INSERT INTO t VALUES (4, 'e') ON DUPLICATE KEY UPDATE v = VALUES(v)", 2},
        {"INSERT INTO t VALUES (4, 'e') ON DUPLICATE KEY UPDATE v = VALUES(v)", 0},
        {"DELETE FROM t WHERE k = 99", 0},
        {"DELETE FROM t", 4},
        {"SELECT 1 AS one", 0},
    };
    for (const Case& c : cases) {
        auto result = pool->run(c.sql);
        ASSERT_TRUE(result) << c.sql << ": " << result.error().message;
        EXPECT_EQ(result->affected_rows, c.affected) << c.sql;
    }
}

TEST(StatementOutcome, TimeColumnsReadAsHoursMinutesSeconds) {
    TestDatabase db(Sample::None);
    auto pool = db.pool();
    db.exec(
        "CREATE TABLE schedule (jam_mulai TIME NOT NULL); "
        "INSERT INTO schedule VALUES ('07:30:00')");
    auto result = pool->run(
        "SELECT CAST('08:05:09' AS TIME) AS morning, CAST('-01:02:03' AS TIME) AS negative, "
        "CAST('100:00:00.75' AS TIME(2)) AS long_span, CAST(NULL AS TIME) AS nothing, "
        "CAST('2026-01-05 10:00:00' AS DATETIME) AS stamp, "
        "(SELECT jam_mulai FROM schedule) AS schedule");
    ASSERT_TRUE(result) << result.error().message;
    const RowReader row(*result, 0);
    EXPECT_EQ(row.time("morning"), "08:05:09");
    EXPECT_EQ(row.time("negative"), "-01:02:03");
    EXPECT_EQ(row.time("long_span"), "100:00:00");
    EXPECT_EQ(row.optional_time("nothing"), std::nullopt);
    EXPECT_EQ(row.optional_time("stamp"), std::nullopt) << "a DATETIME is not a time of day";
    EXPECT_EQ(row.optional_time("missing"), std::nullopt);
    EXPECT_EQ(row.text("morning"), "") << "a TIME column is not a text";
    EXPECT_EQ(row.time("schedule"), "07:30:00");
}

TEST(StatementOutcome, FailuresCarryTheServersErrorNumber) {
    TestDatabase db(Sample::None);
    auto pool = db.pool();
    db.exec("CREATE TABLE t (k INT PRIMARY KEY, d DATE)");
    ASSERT_TRUE(pool->run("INSERT INTO t VALUES (1, NULL)"));
    struct Case {
        std::string_view sql;
        unsigned code;
    };
    const Case cases[] = {
        {"INSERT INTO t VALUES (1, NULL)", kErDuplicateEntry},
        {"INSERT INTO t VALUES (2, '')", 1292},  // the default strict mode refuses '' for DATE
        {"SELECT * FROM no_such_table", 1146},
        {"SELECT no_such_column FROM t", 1054},
    };
    for (const Case& c : cases) {
        auto result = pool->run(c.sql);
        ASSERT_FALSE(result) << c.sql;
        EXPECT_EQ(result.error().code, c.code) << c.sql << ": " << result.error().message;
        EXPECT_FALSE(result.error().message.empty());
    }
    const Param one[] = {std::string_view("x")};
    auto miscounted = pool->run("SELECT 1", one);
    ASSERT_FALSE(miscounted);
    EXPECT_EQ(miscounted.error().code, 0u) << "a wrong parameter count is the kiosk's own fault";
    // The text-only form still carries the server's message.
    auto text_only = pool->execute("INSERT INTO t VALUES (1, NULL)");
    ASSERT_FALSE(text_only);
    EXPECT_NE(text_only.error().find("Duplicate entry"), std::string::npos) << text_only.error();
}

TEST(StatementOutcome, AStatementThatOutlastsTheTimeOutFailsAndThePoolRecovers) {
    TestDatabase db(Sample::None);
    auto pool = db.pool(PoolSettings{.statement_timeout = 1s});
    const auto start = std::chrono::steady_clock::now();
    auto slow = pool->run("SELECT SLEEP(6) AS s");
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(slow) << "a 6 s statement under a 1 s time-out";
    EXPECT_GE(slow.error().code, 2000u) << "a client error: " << slow.error().message;
    EXPECT_LT(slow.error().code, 3000u) << slow.error().message;
    EXPECT_LT(waited, 4s) << "the statement was not cut off by the time-out";

    // The timed-out session is not reused; the pool opens another one.
    EXPECT_EQ(pool->open_count(), 0u);
    auto next = pool->run("SELECT 1 AS one");
    ASSERT_TRUE(next) << next.error().message;
    EXPECT_EQ(RowReader(*next, 0).int64("one"), 1);

    // Statements within the time-out are untouched.
    auto quick = pool->run("SELECT SLEEP(0.2) AS s");
    EXPECT_TRUE(quick) << quick.error().message;
}

}  // namespace
}  // namespace kps::db
