// One connection of the kiosk: how columns read, what the session looks like, and how
// statements and their failures behave.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

#include "db/connection_pool.h"
#include "db/row_reader.h"
#include "scoped_env.h"
#include "test_database.h"

namespace kps::db {
namespace {

using testing::Sample;
using testing::TestDatabase;

std::shared_ptr<ConnectionPool> open_pool(const ConnectParams& params, PoolSettings settings = {}) {
    auto pool = ConnectionPool::create(params, settings);
    if (!pool) throw std::runtime_error("pool: " + pool.error());
    return *pool;
}

TEST(RowReading, EachColumnKindReadsByTheSameRules) {
    TestDatabase db(Sample::None);
    auto pool = open_pool(db.params());
    db.exec(
        "CREATE TABLE kinds (v VARCHAR(10), e ENUM('L','P'), n VARCHAR(10), i INT, d DATE, "
        "zd DATE, dt DATETIME, b VARBINARY(10), u INT UNSIGNED, big BIGINT, dec_v DECIMAL(5,2)) "
        "CHARSET=latin1;"
        "SET SESSION sql_mode='';"
        "INSERT INTO kinds VALUES ('abc', 'P', NULL, 42, '2026-01-05', '0000-00-00', "
        "'2026-01-05 10:00:00', 'xyz', 7, 5000000000, 1.50)");
    auto result = pool->execute("SELECT * FROM kinds");
    ASSERT_TRUE(result) << result.error();
    ASSERT_EQ(result->rows.size(), 1u);
    const RowReader row(*result, 0);

    struct TextCase {
        const char* column;
        std::optional<std::string> expected;
    };
    const TextCase texts[] = {
        {"v", "abc"},
        {"e", "P"},
        {"n", std::nullopt},
        {"i", std::nullopt},
        {"d", std::nullopt},
        {"dt", std::nullopt},
        {"b", std::nullopt},
        {"u", std::nullopt},
        {"dec_v", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const auto& c : texts) {
        EXPECT_EQ(row.optional_text(c.column), c.expected) << c.column;
        EXPECT_EQ(row.text(c.column), c.expected.value_or("")) << c.column;
    }

    EXPECT_EQ(row.date("d"), "2026-01-05");
    EXPECT_EQ(row.date("zd"), "") << "the zero date is no calendar date";
    EXPECT_EQ(row.optional_date("n"), std::nullopt);
    EXPECT_EQ(row.date("dt"), "") << "a date-time column is not a date column";
    EXPECT_EQ(row.date("v"), "");

    EXPECT_EQ(row.int32("i"), 42);
    EXPECT_EQ(row.int32("u"), 0) << "unsigned columns read as 0";
    EXPECT_EQ(row.int32("big"), 0) << "out of the 32-bit range reads as 0";
    EXPECT_EQ(row.int64("big"), 5000000000);
    EXPECT_EQ(row.int32("v"), 0);
    EXPECT_EQ(row.int32("n"), 0);
    EXPECT_EQ(row.int32("missing"), 0);
}

TEST(RowReading, DatesThatAreNoCalendarDaysReadAsEmpty) {
    TestDatabase db(Sample::None);
    auto pool = open_pool(db.params());
    // Servers in ALLOW_INVALID_DATES mode store days a month does not have.
    db.exec(
        "CREATE TABLE days (label VARCHAR(10), d DATE); SET SESSION sql_mode='ALLOW_INVALID_DATES';"
        "INSERT INTO days VALUES ('feb30', '2001-02-30'), ('apr31', '2026-04-31'), "
        "('leap', '2024-02-29'), ('noleap', '2025-02-29'), ('century', '1900-02-29'), "
        "('y2k', '2000-02-29'), ('dec31', '2026-12-31'), ('nomonth', '2026-00-10')");
    auto result = pool->execute("SELECT label, d FROM days");
    ASSERT_TRUE(result) << result.error();
    const std::map<std::string, std::string> expected = {
        {"feb30", ""},   {"apr31", ""},         {"leap", "2024-02-29"},  {"noleap", ""},
        {"century", ""}, {"y2k", "2000-02-29"}, {"dec31", "2026-12-31"}, {"nomonth", ""}};
    ASSERT_EQ(result->rows.size(), expected.size());
    for (std::size_t i = 0; i < result->rows.size(); ++i) {
        const RowReader row(*result, i);
        EXPECT_EQ(row.date("d"), expected.at(row.text("label"))) << row.text("label");
    }
}

TEST(RowReading, TextsTravelAsUtf8EvenFromLatin1Tables) {
    TestDatabase db(Sample::None);
    auto pool = open_pool(db.params());
    db.exec("CREATE TABLE names (nm VARCHAR(40)) CHARSET=latin1");
    const std::string name = "JOSÉ Ñ";
    const Param params[] = {std::string_view(name)};
    ASSERT_TRUE(pool->execute("INSERT INTO names VALUES (?)", params));
    auto result = pool->execute("SELECT nm FROM names");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(RowReader(*result, 0).text("nm"), name);
    EXPECT_EQ(db.scalar("SELECT HEX(nm) FROM names"), "4A4F53C920D1") << "stored as Latin-1";
}

TEST(Session, CurdateIsTheKiosksLocalDate) {
    // A zone whose date differs from the server's (UTC) right now: 12 hours behind in the
    // UTC morning, 13 hours ahead in the UTC afternoon.
    const std::time_t started = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&started, &utc);
    const bool morning = utc.tm_hour < 12;
    kps::testing::ScopedEnv env;
    env.set("TZ", morning ? "KPS+12" : "KPS-13");
    const std::string offset = morning ? "-12:00" : "+13:00";
    TestDatabase db(Sample::None);
    auto pool = open_pool(db.params());
    auto result = pool->execute(
        "SELECT CURDATE() AS today, DATE_FORMAT(NOW(), '%Y-%m-%d %H:%i') AS now_text, "
        "@@SESSION.time_zone AS tz");
    ASSERT_TRUE(result) << result.error();
    const RowReader row(*result, 0);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", &local);
    char minute[32];
    std::strftime(minute, sizeof minute, "%Y-%m-%d %H:%M", &local);
    EXPECT_EQ(row.date("today"), today);
    EXPECT_EQ(row.text("tz"), offset);
    EXPECT_EQ(row.text("now_text").substr(0, 13), std::string(minute).substr(0, 13));
    EXPECT_EQ(local_utc_offset(), offset);
}

TEST(Session, GroupedSelectionsAreAcceptedUnderAStrictServerMode) {
    TestDatabase db(Sample::None);
    db.exec("CREATE TABLE g (k INT, v VARCHAR(5)); INSERT INTO g VALUES (1,'a'),(1,'b')");
    // A server whose default mode refuses such selections, only while the pool connects.
    db.exec("SET GLOBAL sql_mode = CONCAT(@@GLOBAL.sql_mode, ',ONLY_FULL_GROUP_BY')");
    auto created = ConnectionPool::create(db.params(), PoolSettings{});
    db.exec("SET GLOBAL sql_mode = REPLACE(@@GLOBAL.sql_mode, ',ONLY_FULL_GROUP_BY', '')");
    ASSERT_TRUE(created) << created.error();
    auto pool = *created;
    auto result = pool->execute("SELECT k, v FROM g GROUP BY k");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->rows.size(), 1u);
    auto mode = pool->execute("SELECT @@SESSION.sql_mode AS m");
    ASSERT_TRUE(mode);
    const std::string text = RowReader(*mode, 0).text("m");
    EXPECT_EQ(text.find("ONLY_FULL_GROUP_BY"), std::string::npos) << text;
    EXPECT_NE(text.find("STRICT_TRANS_TABLES"), std::string::npos) << text;
}

TEST(Statements, FailuresCarryTheServersOwnText) {
    TestDatabase db(Sample::None);
    auto pool = open_pool(db.params());
    auto missing = pool->execute("SELECT * FROM no_such_table");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              fmt::format("Table '{}.no_such_table' doesn't exist", db.params().database));
    // The connection stays usable after a statement error.
    auto after = pool->execute("SELECT 1 AS one");
    ASSERT_TRUE(after) << after.error();
    EXPECT_EQ(RowReader(*after, 0).int32("one"), 1);
    EXPECT_EQ(pool->open_count(), 1u);
}

TEST(Statements, ParametersBindByTypeAndStatementsAreReused) {
    TestDatabase db(Sample::None);
    auto pool = open_pool(db.params());
    db.exec("CREATE TABLE p (t VARCHAR(20), r DOUBLE, i INT, l BIGINT)");
    for (int n = 0; n < 3; ++n) {
        const std::string text = fmt::format("row '{}'; --", n);
        const Param params[] = {std::string_view(text), 1.25 * n, std::int32_t{n},
                                std::int64_t{9000000000LL + n}};
        auto inserted = pool->execute("INSERT INTO p VALUES (?, ?, ?, ?)", params);
        ASSERT_TRUE(inserted) << inserted.error();
    }
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(t, '|', r, '|', i, '|', l ORDER BY i SEPARATOR ';') "
                        "FROM p"),
              "row '0'; --|0|0|9000000000;row '1'; --|1.25|1|9000000001;"
              "row '2'; --|2.5|2|9000000002");
    auto prepares = pool->execute("SHOW SESSION STATUS LIKE 'Com_stmt_prepare'");
    ASSERT_TRUE(prepares) << prepares.error();
    // The session set-up, the insert once, and this statement.
    EXPECT_EQ(RowReader(*prepares, 0).text("Value"), "3");
}

}  // namespace
}  // namespace kps::db
