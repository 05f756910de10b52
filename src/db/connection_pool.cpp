#include "db/connection_pool.h"

namespace kps::db {

PooledConnection::PooledConnection(std::shared_ptr<ConnectionPool> pool,
                                   std::unique_ptr<Connection> connection)
    : pool_(std::move(pool)), connection_(std::move(connection)) {}

PooledConnection::~PooledConnection() {
    if (pool_ && connection_) pool_->release(std::move(connection_));
}

void PooledConnection::discard() {
    if (!connection_) return;
    connection_->mark_broken();
    if (pool_) pool_->release(std::move(connection_));
    connection_.reset();
}

ConnectionPool::ConnectionPool(ConnectParams params, PoolSettings settings)
    : params_(std::move(params)), settings_(settings) {}

std::expected<std::shared_ptr<ConnectionPool>, std::string> ConnectionPool::create(
    ConnectParams params, PoolSettings settings) {
    auto pool = std::make_shared<ConnectionPool>(std::move(params), settings);
    auto first = pool->acquire();
    if (!first) return std::unexpected(first.error());
    return pool;  // the first connection goes back to the pool as idle
}

bool ConnectionPool::expired(const Connection& connection, Clock::time_point now) const {
    return now - connection.opened_at() > settings_.max_lifetime ||
           now - connection.last_released() > settings_.idle_timeout;
}

std::vector<std::unique_ptr<Connection>> ConnectionPool::take_expired(Clock::time_point now) {
    std::vector<std::unique_ptr<Connection>> stale;
    for (auto it = idle_.begin(); it != idle_.end();) {
        if (expired(**it, now)) {
            stale.push_back(std::move(*it));
            it = idle_.erase(it);
            --open_;
        } else {
            ++it;
        }
    }
    return stale;
}

void ConnectionPool::wake_front() {
    if (!waiters_.empty()) waiters_.front()->ready.notify_one();
}

std::expected<PooledConnection, std::string> ConnectionPool::acquire() {
    const Clock::time_point deadline = Clock::now() + settings_.acquire_timeout;
    Waiter me;
    bool first_in_line = false;  // a caller whose connection proved dead keeps its turn
    while (true) {
        std::unique_ptr<Connection> taken;
        std::vector<std::unique_ptr<Connection>> stale;
        {
            std::unique_lock lock(mutex_);
            stale = take_expired(Clock::now());
            if (!(waiters_.empty() && can_serve())) {
                const auto place = first_in_line ? waiters_.insert(waiters_.begin(), &me)
                                                 : waiters_.insert(waiters_.end(), &me);
                const bool served = me.ready.wait_until(
                    lock, deadline, [&] { return waiters_.front() == &me && can_serve(); });
                waiters_.erase(place);
                if (!served) {
                    wake_front();
                    return std::unexpected(std::string(kAcquireTimedOut));
                }
            }
            if (!idle_.empty()) {
                taken = std::move(idle_.back());
                idle_.pop_back();
            } else {
                ++open_;  // a slot for a new connection, opened outside the lock
            }
            wake_front();
        }
        stale.clear();

        if (taken) {
            if (!expired(*taken, Clock::now()) && taken->ping()) {
                return PooledConnection(shared_from_this(), std::move(taken));
            }
            taken.reset();
            std::lock_guard lock(mutex_);
            --open_;
            wake_front();
            first_in_line = true;
            continue;
        }

        auto opened = Connection::open(params_, deadline, settings_.statement_timeout);
        if (!opened) {
            std::lock_guard lock(mutex_);
            --open_;
            wake_front();
            return std::unexpected(opened.error());
        }
        return PooledConnection(shared_from_this(), std::move(*opened));
    }
}

void ConnectionPool::release(std::unique_ptr<Connection> connection) {
    const Clock::time_point now = Clock::now();
    if (connection->broken() || now - connection->opened_at() > settings_.max_lifetime) {
        connection.reset();
        std::lock_guard lock(mutex_);
        --open_;
        wake_front();
        return;
    }
    connection->mark_released(now);
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
    wake_front();
}

std::expected<ResultSet, DbError> ConnectionPool::run(std::string_view sql,
                                                      std::span<const Param> params) {
    auto connection = acquire();
    if (!connection) return std::unexpected(DbError{.code = 0, .message = connection.error()});
    return (*connection)->run(sql, params);
}

std::expected<ResultSet, std::string> ConnectionPool::execute(std::string_view sql,
                                                              std::span<const Param> params) {
    auto connection = acquire();
    if (!connection) return std::unexpected(connection.error());
    return (*connection)->execute(sql, params);
}

std::optional<bool> ConnectionPool::schema_fact(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto found = schema_facts_.find(key);
    if (found == schema_facts_.end()) return std::nullopt;
    return found->second;
}

void ConnectionPool::remember_schema_fact(std::string_view key, bool value) {
    std::lock_guard lock(mutex_);
    schema_facts_.insert_or_assign(std::string(key), value);
}

std::shared_ptr<const TableColumns> ConnectionPool::table_columns(std::string_view table) const {
    std::lock_guard lock(mutex_);
    const auto found = table_columns_.find(table);
    if (found == table_columns_.end()) return nullptr;
    return found->second;
}

void ConnectionPool::remember_table_columns(std::string_view table,
                                            std::shared_ptr<const TableColumns> columns) {
    std::lock_guard lock(mutex_);
    table_columns_.insert_or_assign(std::string(table), std::move(columns));
}

std::size_t ConnectionPool::open_count() const {
    std::lock_guard lock(mutex_);
    return open_;
}

std::size_t ConnectionPool::waiting_count() const {
    std::lock_guard lock(mutex_);
    return waiters_.size();
}

std::size_t ConnectionPool::idle_count() const {
    std::lock_guard lock(mutex_);
    return idle_.size();
}

}  // namespace kps::db
