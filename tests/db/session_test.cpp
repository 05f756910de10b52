// Statements on one borrowed connection: MariaDB named locks taken without waiting, and
// transactions, each released on every path.
#include "db/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "db/connection_pool.h"
#include "db/row_reader.h"
#include "eventually.h"
#include "test_database.h"

namespace kps::db {
namespace {

using testing::Sample;
using testing::TestDatabase;

Session borrow(const DbPool& pool) {
    auto session = Session::borrow(pool);
    if (!session) throw std::runtime_error("borrow: " + session.error().message);
    return std::move(*session);
}

// Whether any session of the server holds the lock.
bool held(const TestDatabase& db, std::string_view name) {
    return db.scalar(std::string("SELECT IS_USED_LOCK('") + std::string(name) + "')").has_value();
}

TEST(NamedLocks, OneSessionTakesTheOthersFindItBusyUntilItIsReleased) {
    TestDatabase db(Sample::None);
    auto pool = db.pool();
    Session first = borrow(pool);
    Session second = borrow(pool);
    {
        NamedLock mine = NamedLock::try_take(first, "kps:test:visit-1");
        ASSERT_EQ(mine.state(), NamedLock::State::Taken) << mine.error().message;
        EXPECT_TRUE(mine.taken());
        EXPECT_TRUE(held(db, "kps:test:visit-1"));

        NamedLock theirs = NamedLock::try_take(second, "kps:test:visit-1");
        EXPECT_EQ(theirs.state(), NamedLock::State::Busy);
        EXPECT_FALSE(theirs.taken());

        NamedLock other_key = NamedLock::try_take(second, "kps:test:visit-2");
        EXPECT_EQ(other_key.state(), NamedLock::State::Taken) << "keys are independent";
    }  // both guards end: released
    EXPECT_FALSE(held(db, "kps:test:visit-1"));
    EXPECT_FALSE(held(db, "kps:test:visit-2"));
    NamedLock again = NamedLock::try_take(second, "kps:test:visit-1");
    EXPECT_EQ(again.state(), NamedLock::State::Taken);
    ASSERT_TRUE(again.release());
    EXPECT_FALSE(again.taken());
    EXPECT_TRUE(again.release()) << "a second release does nothing";
    EXPECT_FALSE(held(db, "kps:test:visit-1"));
}

TEST(NamedLocks, AClosedConnectionFreesItsLocks) {
    TestDatabase db(Sample::None);
    auto pool = db.pool();
    Session second = borrow(pool);
    std::optional<Session> first = borrow(pool);
    NamedLock abandoned = NamedLock::try_take(*first, "kps:test:crash");
    ASSERT_EQ(abandoned.state(), NamedLock::State::Taken);
    // As when the kiosk dies mid check-in: the session ends without RELEASE_LOCK.
    first->discard();
    // The server notices the closed connection on its own thread, a moment after the close.
    std::optional<NamedLock> after;
    tools::eventually([&] {
        after.emplace(NamedLock::try_take(second, "kps:test:crash"));
        return after->state() != NamedLock::State::Busy;
    });
    EXPECT_EQ(after->state(), NamedLock::State::Taken)
        << "the server freed the closed session's lock";
}

TEST(NamedLocks, NamesTheServerRefusesFail) {
    TestDatabase db(Sample::None);
    auto pool = db.pool();
    Session session = borrow(pool);
    NamedLock too_long = NamedLock::try_take(session, std::string(200, 'k'));
    EXPECT_EQ(too_long.state(), NamedLock::State::Failed);
    EXPECT_EQ(too_long.error().code, 1059u) << too_long.error().message;
    EXPECT_FALSE(too_long.taken());
    NamedLock empty = NamedLock::try_take(session, "");  // GET_LOCK answers NULL
    EXPECT_EQ(empty.state(), NamedLock::State::Failed);
    EXPECT_FALSE(empty.error().message.empty());
    EXPECT_TRUE(session.run("SELECT 1")) << "the session stays usable";
}

TEST(Transactions, RollBackUnlessCommitted) {
    TestDatabase db(Sample::None);
    db.exec("CREATE TABLE t (k INT PRIMARY KEY) ENGINE=InnoDB");
    auto pool = db.pool();
    Session session = borrow(pool);
    {
        auto tx = Transaction::begin(session);
        ASSERT_TRUE(tx) << tx.error().message;
        ASSERT_TRUE(session.run("INSERT INTO t VALUES (1)"));
        ASSERT_TRUE(tx->rollback());
    }
    {
        auto tx = Transaction::begin(session);
        ASSERT_TRUE(tx);
        ASSERT_TRUE(session.run("INSERT INTO t VALUES (2)"));
        // Ends without commit, e.g. on an early return.
    }
    {
        auto tx = Transaction::begin(session);
        ASSERT_TRUE(tx);
        ASSERT_TRUE(session.run("INSERT INTO t VALUES (3)"));
        // A failed statement inside leaves the transaction open for the caller to decide.
        auto duplicate = session.run("INSERT INTO t VALUES (3)");
        ASSERT_FALSE(duplicate);
        EXPECT_EQ(duplicate.error().code, kErDuplicateEntry);
        ASSERT_TRUE(tx->commit());
    }
    EXPECT_EQ(db.rows("SELECT k FROM t ORDER BY k"),
              (std::vector<std::vector<std::optional<std::string>>>{{"3"}}));
    // The session keeps working in autocommit mode after its transactions.
    ASSERT_TRUE(session.run("INSERT INTO t VALUES (4)"));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM t"), "2");
}

TEST(Sessions, BorrowingWaitsForTheAcquireTimeOutOfAFullPool) {
    TestDatabase db(Sample::None);
    auto created = ConnectionPool::create(
        db.params(),
        PoolSettings{.max_connections = 1, .acquire_timeout = std::chrono::milliseconds(200)});
    ASSERT_TRUE(created) << created.error();
    DbPool pool = *created;
    Session only = borrow(pool);
    auto refused = Session::borrow(pool);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, 0u);
    EXPECT_EQ(refused.error().message, kAcquireTimedOut);
}

}  // namespace
}  // namespace kps::db
