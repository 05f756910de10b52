// One MySQL session over MariaDB Connector/C: opened within a deadline, set up for the
// kiosk (utf8mb4, the kiosk's local time zone), running prepared statements that it keeps
// prepared for reuse, each bounded by a read/write time-out so that a hung server or network
// fails the statement instead of holding its caller forever.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/result_set.h"

struct st_mysql;
struct st_mysql_stmt;

namespace kps::db {

// Where and as whom to connect. User name and password are handed to the client as values
// of their own, so every character in them is taken literally.
struct ConnectParams {
    std::string host;
    std::uint16_t port = 3306;
    std::string user;
    std::string password;
    std::string database;
};

using Clock = std::chrono::steady_clock;

// The client's text when no connection could be had within the acquire time-out.
inline constexpr std::string_view kAcquireTimedOut =
    "pool timed out while waiting for an open connection";

// How long one network read or write of a statement may wait before the statement fails (and
// the session with it). Whole seconds: the client library counts in seconds.
inline constexpr std::chrono::seconds kDefaultStatementTimeout{30};

class Connection {
  public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens a session, failing with the client's own description when it cannot be opened
    // before `deadline`. Every later read or write on it waits at most `statement_timeout`.
    static std::expected<std::unique_ptr<Connection>, std::string> open(
        const ConnectParams& params, Clock::time_point deadline,
        std::chrono::seconds statement_timeout = kDefaultStatementTimeout);

    // Runs one fixed statement with its parameters and returns every row (or, for a write,
    // the affected-row count). The statement text must be a constant of the program: it is
    // kept prepared on this connection.
    std::expected<ResultSet, DbError> run(std::string_view sql, std::span<const Param> params);
    // The same with the failure as the client's text alone.
    std::expected<ResultSet, std::string> execute(std::string_view sql,
                                                  std::span<const Param> params);

    // Transaction control on this session ("START TRANSACTION", "COMMIT", "ROLLBACK").
    std::expected<void, DbError> begin_transaction();
    std::expected<void, DbError> commit();
    std::expected<void, DbError> rollback();

    bool ping();
    // Whether the session failed in a way that makes it unfit for reuse.
    bool broken() const { return broken_; }
    // Marks the session unfit for reuse: its pool closes it instead of handing it out again,
    // which also ends whatever named locks and transaction it still holds.
    void mark_broken() { broken_ = true; }
    Clock::time_point opened_at() const { return opened_at_; }
    Clock::time_point last_released() const { return last_released_; }
    void mark_released(Clock::time_point when) { last_released_ = when; }

  private:
    struct StatementCloser {
        void operator()(st_mysql_stmt* stmt) const;
    };
    using Statement = std::unique_ptr<st_mysql_stmt, StatementCloser>;

    explicit Connection(st_mysql* mysql);
    std::expected<st_mysql_stmt*, DbError> prepared(std::string_view sql);
    DbError fail(st_mysql_stmt* stmt, std::string_view sql);
    std::expected<void, DbError> control(std::string_view sql);

    st_mysql* mysql_;
    std::unordered_map<std::string, Statement> statements_;
    Clock::time_point opened_at_;
    Clock::time_point last_released_;
    bool broken_ = false;
};

// The kiosk's current offset from UTC as "+07:00", for the session's time zone.
std::string local_utc_offset();

}  // namespace kps::db
