#include "db/db_pool.h"

#include <fmt/format.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

#include "common/log.h"

namespace kps::db {
namespace {

std::string percent_encode_userinfo(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out += fmt::format("%{:02X}", byte);
        }
    }
    return out;
}

// Serves those who create pools strictly in arrival order.
class TicketLock {
  public:
    void lock() {
        std::unique_lock guard(mutex_);
        const std::uint64_t ticket = next_++;
        turn_.wait(guard, [&] { return serving_ == ticket; });
    }
    void unlock() {
        {
            std::lock_guard guard(mutex_);
            ++serving_;
        }
        turn_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable turn_;
    std::uint64_t next_ = 0;
    std::uint64_t serving_ = 0;
};

// The one cached (address, pool) pair. Lookups share a reader lock and never wait for a
// creation in progress; creations queue on the ticket lock, so concurrent first calls with
// the same settings create one pool and the later callers reuse it.
class PoolCache {
  public:
    std::expected<DbPool, std::string> get(const ConnectParams& params) {
        const std::string address = connection_address(params);
        if (auto cached = lookup(address)) return cached;

        std::lock_guard create_turn(creating_);
        if (auto cached = lookup(address)) return cached;

        common::log_out("[VESTRA-DB] 🔌 Menginisialisasi Database Connection Pool baru ke {}",
                        params.host);
        auto created = ConnectionPool::create(params, PoolSettings{});
        if (!created) {
            return std::unexpected(
                fmt::format("Gagal terhubung ke database MySQL: {}", created.error()));
        }
        std::unique_lock write(slot_lock_);
        address_ = address;
        // The replaced pool is not closed: handles still held elsewhere keep it alive.
        pool_ = *created;
        return pool_;
    }

  private:
    DbPool lookup(const std::string& address) {
        std::shared_lock read(slot_lock_);
        if (pool_ && address_ == address) return pool_;
        return nullptr;
    }

    std::shared_mutex slot_lock_;
    TicketLock creating_;
    std::string address_;
    DbPool pool_;
};

PoolCache& cache() {
    static PoolCache instance;
    return instance;
}

}  // namespace

std::string connection_address(const ConnectParams& params) {
    return fmt::format("mysql://{}:{}@{}:{}/{}", percent_encode_userinfo(params.user),
                       percent_encode_userinfo(params.password), params.host, params.port,
                       params.database);
}

std::expected<DbPool, std::string> get_cached_pool(const ConnectParams& params) {
    return cache().get(params);
}

std::expected<DbPool, std::string> get_db_pool(const config::DatabaseConfig& config) {
    return get_cached_pool(ConnectParams{.host = config.host,
                                         .port = config.port,
                                         .user = config.user,
                                         .password = config.password,
                                         .database = config.database});
}

std::expected<void, std::string> test_db_query(const DbPool& pool) {
    auto result = pool->execute("SELECT 1");
    if (!result) return std::unexpected("Koneksi database gagal: " + result.error());
    return {};
}

}  // namespace kps::db
