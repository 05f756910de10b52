// A pool of MySQL connections shared by every command: at most `max_connections` open at
// once, callers served in arrival order within an acquire time-out, idle and old connections
// closed instead of reused, and an idle connection pinged before it is handed out.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <expected>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "db/column_def.h"
#include "db/connection.h"

namespace kps::db {

struct PoolSettings {
    std::size_t max_connections = 10;
    std::chrono::milliseconds acquire_timeout = std::chrono::seconds(5);
    std::chrono::milliseconds idle_timeout = std::chrono::seconds(600);
    std::chrono::milliseconds max_lifetime = std::chrono::seconds(1800);
    // Longest wait for one network read or write of a statement (see Connection::open).
    std::chrono::seconds statement_timeout = kDefaultStatementTimeout;
};

class ConnectionPool;

// A borrowed connection; going out of scope gives it back to its pool.
class PooledConnection {
  public:
    PooledConnection(std::shared_ptr<ConnectionPool> pool, std::unique_ptr<Connection> connection);
    PooledConnection(PooledConnection&&) noexcept = default;
    PooledConnection& operator=(PooledConnection&&) noexcept = default;
    ~PooledConnection();

    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_.get(); }
    // False once discarded (or moved from).
    explicit operator bool() const { return connection_ != nullptr; }
    // Closes the connection now instead of handing it back to the pool.
    void discard();

  private:
    std::shared_ptr<ConnectionPool> pool_;
    std::unique_ptr<Connection> connection_;
};

class ConnectionPool : public std::enable_shared_from_this<ConnectionPool> {
  public:
    // Creates the pool and opens its first connection at once, within the acquire time-out.
    static std::expected<std::shared_ptr<ConnectionPool>, std::string> create(
        ConnectParams params, PoolSettings settings);

    ConnectionPool(ConnectParams params, PoolSettings settings);

    // Waits (in arrival order) for an idle or a new connection, up to the acquire time-out.
    std::expected<PooledConnection, std::string> acquire();

    // Borrows a connection for one statement.
    std::expected<ResultSet, DbError> run(std::string_view sql, std::span<const Param> params = {});
    // The same with the failure as the client's text alone.
    std::expected<ResultSet, std::string> execute(std::string_view sql,
                                                  std::span<const Param> params = {});

    // Facts about the server's schema that queries look up once per pool (whether a column
    // exists...), kept for the pool's lifetime: a settings change makes a new pool, and with
    // it a fresh look.
    std::optional<bool> schema_fact(std::string_view key) const;
    void remember_schema_fact(std::string_view key, bool value);
    // The column definitions of a table, once they have been read for this pool.
    std::shared_ptr<const TableColumns> table_columns(std::string_view table) const;
    void remember_table_columns(std::string_view table,
                                std::shared_ptr<const TableColumns> columns);

    // Open connections, idle or borrowed (for tests and benchmarks).
    std::size_t open_count() const;
    std::size_t idle_count() const;
    // Callers waiting for a connection.
    std::size_t waiting_count() const;

  private:
    friend class PooledConnection;
    struct Waiter {
        std::condition_variable ready;
    };

    void release(std::unique_ptr<Connection> connection);
    bool expired(const Connection& connection, Clock::time_point now) const;
    bool can_serve() const { return !idle_.empty() || open_ < settings_.max_connections; }
    // Closes expired idle connections; returns them so they are closed outside the lock.
    std::vector<std::unique_ptr<Connection>> take_expired(Clock::time_point now);
    void wake_front();

    const ConnectParams params_;
    const PoolSettings settings_;
    mutable std::mutex mutex_;
    std::list<Waiter*> waiters_;
    std::deque<std::unique_ptr<Connection>> idle_;
    std::size_t open_ = 0;  // open or being opened
    std::map<std::string, bool, std::less<>> schema_facts_;
    std::map<std::string, std::shared_ptr<const TableColumns>, std::less<>> table_columns_;
};

}  // namespace kps::db
