// The connection pool and the process-wide pool cache against the real test server.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "db/db_pool.h"
#include "db/row_reader.h"
#include "eventually.h"
#include "test_database.h"

namespace kps::db {
namespace {

using namespace std::chrono_literals;
using testing::Sample;
using testing::TestDatabase;

std::shared_ptr<ConnectionPool> open_pool(const ConnectParams& params, PoolSettings settings) {
    auto pool = ConnectionPool::create(params, settings);
    if (!pool) throw std::runtime_error("pool: " + pool.error());
    return *pool;
}

std::string session_id(PooledConnection& connection) {
    auto result = connection->execute("SELECT CAST(CONNECTION_ID() AS CHAR) AS id", {});
    if (!result) throw std::runtime_error(result.error());
    return RowReader(*result, 0).text("id");
}

std::string session_id(ConnectionPool& pool) {
    auto connection = pool.acquire();
    if (!connection) throw std::runtime_error(connection.error());
    return session_id(*connection);
}

// A TCP port on 127.0.0.1 that accepts connections and never answers: a hung server.
struct SilentServer {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    std::uint16_t port = 0;
    SilentServer() {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(fd, 16);
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~SilentServer() { close(fd); }
};

// A port on 127.0.0.1 with nothing listening: a stopped server.
std::uint16_t closed_port() {
    SilentServer probe;
    return probe.port;  // closed again when `probe` goes
}

TEST(ConnectionPool, NeverOpensMoreThanItsMaximumAndTimesOutWaiters) {
    TestDatabase db(Sample::None);
    PoolSettings settings;
    settings.acquire_timeout = 400ms;
    auto pool = open_pool(db.params(), settings);
    std::vector<PooledConnection> held;
    for (int i = 0; i < 10; ++i) {
        auto c = pool->acquire();
        ASSERT_TRUE(c) << c.error();
        held.push_back(std::move(*c));
    }
    EXPECT_EQ(pool->open_count(), 10u);
    const auto start = std::chrono::steady_clock::now();
    auto eleventh = pool->acquire();
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(eleventh);
    EXPECT_EQ(eleventh.error(), "pool timed out while waiting for an open connection");
    EXPECT_GE(waited, 390ms);
    EXPECT_LT(waited, 2s);
    held.pop_back();
    auto after_release = pool->acquire();
    EXPECT_TRUE(after_release) << "a released connection serves the next caller";
    EXPECT_EQ(pool->open_count(), 10u);
}

TEST(ConnectionPool, WaitersAreServedInArrivalOrder) {
    TestDatabase db(Sample::None);
    PoolSettings settings;
    settings.max_connections = 1;
    auto pool = open_pool(db.params(), settings);
    auto held = pool->acquire();
    ASSERT_TRUE(held);
    std::mutex order_lock;
    std::vector<int> order;
    std::vector<std::thread> callers;
    for (int i = 0; i < 5; ++i) {
        callers.emplace_back([&, i] {
            auto c = pool->acquire();
            ASSERT_TRUE(c) << c.error();
            std::lock_guard lock(order_lock);
            order.push_back(i);
        });
        // Caller i+1 arrives only once caller i is queued.
        while (pool->waiting_count() < static_cast<std::size_t>(i + 1)) {
            std::this_thread::sleep_for(1ms);
        }
    }
    { auto release = std::move(*held); }
    for (auto& t : callers) t.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(ConnectionPool, IdleAndOldConnectionsAreReplaced) {
    TestDatabase db(Sample::None);
    // The bounds leave seconds between the reuses checked and the bound, so that a loaded
    // machine's delays cannot pass it early.
    PoolSettings idle;
    idle.idle_timeout = 3s;
    auto idle_pool = open_pool(db.params(), idle);
    const std::string first = session_id(*idle_pool);
    EXPECT_EQ(session_id(*idle_pool), first) << "a connection idle for less is reused";
    std::this_thread::sleep_for(3200ms);
    EXPECT_NE(session_id(*idle_pool), first) << "a connection idle for longer is closed";
    EXPECT_EQ(idle_pool->open_count(), 1u);

    PoolSettings lifetime;
    lifetime.max_lifetime = 3s;
    auto old_pool = open_pool(db.params(), lifetime);
    const std::string young = session_id(*old_pool);
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(session_id(*old_pool), young);
    std::this_thread::sleep_for(2400ms);
    EXPECT_NE(session_id(*old_pool), young) << "a connection open for longer is closed";
}

TEST(ConnectionPool, ADeadIdleConnectionIsNotHandedOut) {
    TestDatabase db(Sample::None);
    auto pool = open_pool(db.params(), PoolSettings{});
    const std::string victim = session_id(*pool);
    db.exec("KILL " + victim);
    // KILL only marks the session; the server ends it on the session's own thread.
    ASSERT_TRUE(tools::eventually([&] {
        return db.scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " +
                         victim) == "0";
    }));
    auto result = pool->execute("SELECT 1 AS one");
    ASSERT_TRUE(result) << result.error();
    EXPECT_NE(session_id(*pool), victim);
    EXPECT_EQ(pool->open_count(), 1u);
}

TEST(DbPoolCache, SameSettingsShareOnePoolCreatedOnce) {
    TestDatabase db(Sample::None);
    ::testing::internal::CaptureStdout();
    std::vector<DbPool> pools(8);
    std::vector<std::thread> callers;
    for (auto& slot : pools) {
        callers.emplace_back([&db, &slot] {
            auto pool = get_cached_pool(db.params());
            if (pool) slot = *pool;
        });
    }
    for (auto& t : callers) t.join();
    auto again = get_cached_pool(db.params());
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(again) << again.error();
    for (const auto& pool : pools) EXPECT_EQ(pool, *again);
    EXPECT_EQ(out, "[VESTRA-DB] 🔌 Menginisialisasi Database Connection Pool baru ke 127.0.0.1\n");
}

TEST(DbPoolCache, ASettingsChangeReplacesThePoolAndOldHandlesStillWork) {
    TestDatabase saved(Sample::None);
    TestDatabase tested(Sample::None);
    auto first = get_cached_pool(saved.params());
    ASSERT_TRUE(first) << first.error();
    auto other = get_cached_pool(tested.params());
    ASSERT_TRUE(other) << other.error();
    EXPECT_NE(*other, *first);
    ::testing::internal::CaptureStdout();
    auto back = get_cached_pool(saved.params());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[VESTRA-DB] 🔌 Menginisialisasi Database Connection Pool baru ke 127.0.0.1\n")
        << "the cache holds one pool only";
    ASSERT_TRUE(back) << back.error();
    EXPECT_NE(*back, *first);
    EXPECT_TRUE((*first)->execute("SELECT 1")) << "a replaced pool stays usable by its holders";
}

TEST(DbPoolCache, PasswordsWithUriCharactersConnectAndAreEncodedInTheKey) {
    TestDatabase db(Sample::None);
    const std::string password = "p@ss:w/rd#50%";
    db.exec(
        fmt::format("CREATE USER IF NOT EXISTS 'kps_sym_{0}'@'127.0.0.1' IDENTIFIED BY '{1}';"
                    "GRANT ALL ON `{2}`.* TO 'kps_sym_{0}'@'127.0.0.1'",
                    getpid(), password, db.params().database));
    ConnectParams params = db.params();
    params.user = fmt::format("kps_sym_{}", getpid());
    params.password = password;
    EXPECT_EQ(connection_address(params),
              fmt::format("mysql://kps_sym_{}:p%40ss%3Aw%2Frd%2350%25@127.0.0.1:{}/{}", getpid(),
                          params.port, params.database));
    auto pool = get_cached_pool(params);
    ASSERT_TRUE(pool) << pool.error();
    auto who = (*pool)->execute("SELECT CURRENT_USER() AS u");
    ASSERT_TRUE(who) << who.error();
    EXPECT_EQ(RowReader(*who, 0).text("u"), fmt::format("kps_sym_{}@127.0.0.1", getpid()));
    db.exec(fmt::format("DROP USER 'kps_sym_{}'@'127.0.0.1'", getpid()));
}

TEST(DbPoolCache, EncodingLeavesOnlyUnreservedBytes) {
    ConnectParams p;
    p.host = "db.rs.local";
    p.port = 3307;
    p.user = "a b~-._Z9";
    p.password = "é\x01";
    p.database = "sik";
    EXPECT_EQ(connection_address(p), "mysql://a%20b~-._Z9:%C3%A9%01@db.rs.local:3307/sik");
}

TEST(DbPoolCache, UnreachableServersFailWithinTheAcquireBoundAndKeepTheCachedPool) {
    TestDatabase db(Sample::None);
    auto good = get_cached_pool(db.params());
    ASSERT_TRUE(good) << good.error();

    SilentServer hung;
    struct Case {
        const char* what;
        std::uint16_t port;
        std::string expected;
    };
    const Case cases[] = {
        {"stopped server", closed_port(),
         "Gagal terhubung ke database MySQL: Can't connect to server on '127.0.0.1' (111)"},
        {"server that never answers", hung.port,
         "Gagal terhubung ke database MySQL: pool timed out while waiting for an open "
         "connection"},
    };
    for (const auto& c : cases) {
        ConnectParams params = db.params();
        params.port = c.port;
        const auto start = std::chrono::steady_clock::now();
        auto pool = get_cached_pool(params);
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_FALSE(pool) << c.what;
        EXPECT_EQ(pool.error(), c.expected) << c.what;
        EXPECT_LT(took, 6s) << c.what;
    }

    ::testing::internal::CaptureStdout();
    auto still = get_cached_pool(db.params());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no new pool was needed";
    ASSERT_TRUE(still);
    EXPECT_EQ(*still, *good);
}

TEST(DbPoolCache, RefusedCredentialsAndUnknownDatabasesAreReportedByTheClient) {
    TestDatabase db(Sample::None);
    ConnectParams wrong_password = db.params();
    wrong_password.password = "not-the-password";
    auto refused = get_cached_pool(wrong_password);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              fmt::format("Gagal terhubung ke database MySQL: Access denied for user "
                          "'{}'@'127.0.0.1' (using password: YES)",
                          db.params().user));
    EXPECT_EQ(refused.error().find("not-the-password"), std::string::npos);

    ConnectParams unknown = db.params();
    unknown.database = "kps_no_such_database";
    auto missing = get_cached_pool(unknown);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              "Gagal terhubung ke database MySQL: Unknown database 'kps_no_such_database'");
}

}  // namespace
}  // namespace kps::db
