#include "common/runtime.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "common/log.h"

namespace kps::common {
namespace {

// Threads beyond this wait their turn in the queue; far more than a kiosk ever runs at once.
constexpr std::size_t kMaxThreads = 512;
// How long an added thread stays for further work before it ends.
constexpr auto kKeepAlive = std::chrono::seconds(10);

std::size_t configured_workers() {
    if (const char* text = std::getenv("KPS_WORKER_THREADS")) {
        std::size_t n = 0;
        const auto [end, ec] = std::from_chars(text, text + std::strlen(text), n);
        if (ec == std::errc() && *end == '\0' && n > 0) return std::min(n, kMaxThreads);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

void run_task(std::function<void()>& task) {
    try {
        task();
    } catch (const std::exception& e) {
        log_err("[VESTRA-BACKEND] ❌ Tugas latar belakang gagal: {}", e.what());
    } catch (...) {
        log_err("[VESTRA-BACKEND] ❌ Tugas latar belakang gagal: unknown exception");
    }
}

// A pool that keeps `kept` threads and grows by one thread for each task that finds every
// thread busy, up to kMaxThreads.
class ElasticPool {
  public:
    explicit ElasticPool(std::size_t kept) : kept_(kept) {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < kept_; ++i) add_thread(true);
    }

    void post(std::function<void()> task) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
        // Idle threads that have been woken but not yet taken their task still count as idle.
        if (queue_.size() <= idle_ || threads_ >= kMaxThreads || !add_thread(false)) {
            ready_.notify_one();
        }
    }

    std::size_t kept() const { return kept_; }

  private:
    // Called with the lock held.
    bool add_thread(bool kept) {
        try {
            std::thread([this, kept] { work(kept); }).detach();
            ++threads_;
            return true;
        } catch (const std::system_error& e) {
            log_err("failed to spawn thread: {}", e.what());
            return false;
        }
    }

    void work(bool kept) {
        std::unique_lock lock(mutex_);
        while (true) {
            while (queue_.empty()) {
                ++idle_;
                const bool woken =
                    kept ? (ready_.wait(lock), true)
                         : ready_.wait_for(lock, kKeepAlive) == std::cv_status::no_timeout;
                --idle_;
                if (!woken && queue_.empty()) {
                    --threads_;
                    return;
                }
            }
            std::function<void()> task = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            run_task(task);
            task = nullptr;  // its captures go before the lock is taken again
            lock.lock();
        }
    }

    const std::size_t kept_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
};

// Lives until the process ends; never destroyed, so no thread outlives it.
ElasticPool& pool() {
    static ElasticPool* const instance = new ElasticPool(configured_workers());
    return *instance;
}

}  // namespace

void spawn(std::function<void()> task) {
    pool().post(std::move(task));
}

std::size_t worker_threads() {
    return pool().kept();
}

}  // namespace kps::common
