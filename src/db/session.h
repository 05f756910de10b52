// Several statements on one connection borrowed from the pool, for what must share a server
// session: transactions and MariaDB named locks (GET_LOCK belongs to the session that took
// it). Three RAII types, each released on every path:
//
//   auto session = Session::borrow(pool);            // the connection, until `session` ends
//   if (!session) return fail(session.error());
//   NamedLock lock = NamedLock::try_take(*session, "kps:checkin:2026/01/05/000042");
//   if (lock.state() == NamedLock::State::Busy) ...  // another session holds it
//   auto tx = Transaction::begin(*session);
//   session->run("UPDATE ...", params);              // std::expected<ResultSet, DbError>
//   tx->commit();                                    // else rolled back when `tx` ends
//
// Declare the guards after the Session they use, so that they end first, and do not move a
// Session that guards refer to. A session whose
// lock release or rollback fails is closed instead of being handed back to the pool, and the
// server then frees whatever it still held.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "db/connection_pool.h"
#include "db/db_pool.h"

namespace kps::db {

class Session {
  public:
    // Waits for a connection of the pool (its acquire time-out applies); the failure's code
    // is 0 and its message the pool's text.
    static std::expected<Session, DbError> borrow(const DbPool& pool);

    Session(Session&&) noexcept = default;
    Session& operator=(Session&&) = delete;

    // One fixed statement with "?" parameters on this session (see Connection::run).
    std::expected<ResultSet, DbError> run(std::string_view sql, std::span<const Param> params = {});

    // The connection; only while the session is open (not discarded).
    Connection& connection() const { return *connection_; }
    bool open() const { return static_cast<bool>(connection_); }
    // Ends the session now: the connection is closed, not handed back, so its named locks
    // and any open transaction end with it (the server frees them once it has seen the
    // connection close). Later statements on it fail.
    void discard() { connection_.discard(); }

  private:
    explicit Session(PooledConnection connection) : connection_(std::move(connection)) {}
    PooledConnection connection_;
};

// An open transaction on a session; rolled back when it ends without commit().
class Transaction {
  public:
    static std::expected<Transaction, DbError> begin(Session& session);

    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();

    std::expected<void, DbError> commit();
    std::expected<void, DbError> rollback();

  private:
    explicit Transaction(Session& session) : session_(&session) {}
    Session* session_;  // null once committed or rolled back
};

// A MariaDB named lock tried without waiting (GET_LOCK(name, 0)): Taken, Busy (another
// session holds it) or Failed (the statement failed, or the server answered NULL). A taken
// lock is released (RELEASE_LOCK) when the guard ends; the server also frees it when the
// session ends (a crash or a closed connection). Keep names within 64 characters (MySQL's
// limit; MariaDB refuses longer than 192).
class NamedLock {
  public:
    enum class State { Taken, Busy, Failed };

    static NamedLock try_take(Session& session, std::string name);

    NamedLock(NamedLock&& other) noexcept;
    NamedLock& operator=(NamedLock&&) = delete;
    ~NamedLock();

    State state() const { return state_; }
    bool taken() const { return state_ == State::Taken && session_ != nullptr; }
    // Why it Failed; empty otherwise.
    const DbError& error() const { return error_; }
    const std::string& name() const { return name_; }

    // Releases a taken lock now (a second call does nothing).
    std::expected<void, DbError> release();

  private:
    NamedLock(Session* session, std::string name, State state, DbError error)
        : session_(session), name_(std::move(name)), state_(state), error_(std::move(error)) {}
    Session* session_;  // null when not (or no longer) held
    std::string name_;
    State state_;
    DbError error_;
};

}  // namespace kps::db
