#include "db/session.h"

#include <utility>

#include "db/row_reader.h"

namespace kps::db {
namespace {

constexpr std::string_view kGetLock = "SELECT GET_LOCK(?, 0) AS taken";
constexpr std::string_view kReleaseLock = "SELECT RELEASE_LOCK(?) AS released";

DbError closed_session() {
    return DbError{.code = 0, .message = "the database session has been closed"};
}

}  // namespace

std::expected<Session, DbError> Session::borrow(const DbPool& pool) {
    auto connection = pool->acquire();
    if (!connection) return std::unexpected(DbError{.code = 0, .message = connection.error()});
    return Session(std::move(*connection));
}

std::expected<ResultSet, DbError> Session::run(std::string_view sql,
                                               std::span<const Param> params) {
    if (!open()) return std::unexpected(closed_session());
    return connection_->run(sql, params);
}

std::expected<Transaction, DbError> Transaction::begin(Session& session) {
    if (!session.open()) return std::unexpected(closed_session());
    auto begun = session.connection().begin_transaction();
    if (!begun) return std::unexpected(begun.error());
    return Transaction(session);
}

Transaction::Transaction(Transaction&& other) noexcept
    : session_(std::exchange(other.session_, nullptr)) {}

Transaction::~Transaction() {
    if (session_ != nullptr) (void)rollback();
}

std::expected<void, DbError> Transaction::commit() {
    Session* session = std::exchange(session_, nullptr);
    if (session == nullptr) return {};
    if (!session->open()) return std::unexpected(closed_session());
    auto committed = session->connection().commit();
    // A session left in an unknown transaction state must not serve anyone else.
    if (!committed) session->connection().mark_broken();
    return committed;
}

std::expected<void, DbError> Transaction::rollback() {
    Session* session = std::exchange(session_, nullptr);
    if (session == nullptr) return {};
    if (!session->open()) return {};  // the server rolled back when the session closed
    auto rolled_back = session->connection().rollback();
    if (!rolled_back) session->connection().mark_broken();
    return rolled_back;
}

NamedLock NamedLock::try_take(Session& session, std::string name) {
    const Param params[] = {std::string_view(name)};
    auto result = session.run(kGetLock, params);
    if (!result) return NamedLock(nullptr, std::move(name), State::Failed, result.error());
    const RowReader row(*result, 0);
    if (result->rows.empty() || result->rows[0].empty() ||
        result->rows[0][0].kind == Cell::Kind::Null) {
        return NamedLock(nullptr, std::move(name), State::Failed,
                         DbError{.code = 0, .message = "GET_LOCK answered NULL"});
    }
    if (row.int64("taken") == 1) return NamedLock(&session, std::move(name), State::Taken, {});
    return NamedLock(nullptr, std::move(name), State::Busy, {});
}

NamedLock::NamedLock(NamedLock&& other) noexcept
    : session_(std::exchange(other.session_, nullptr)),
      name_(std::move(other.name_)),
      state_(other.state_),
      error_(std::move(other.error_)) {}

NamedLock::~NamedLock() {
    (void)release();
}

std::expected<void, DbError> NamedLock::release() {
    Session* session = std::exchange(session_, nullptr);
    if (session == nullptr || !session->open()) return {};  // closed sessions hold no locks
    const Param params[] = {std::string_view(name_)};
    auto released = session->run(kReleaseLock, params);
    if (released) return {};
    // Closing the session is the other way the server frees the lock.
    if (session->open()) session->connection().mark_broken();
    return std::unexpected(released.error());
}

}  // namespace kps::db
