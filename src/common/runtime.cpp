#include "common/runtime.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <thread>

namespace kps::common {
namespace {

// Worker count as a multi-threaded runtime would pick it: one per core.
asio::thread_pool& worker_pool() {
    static asio::thread_pool pool(std::max(1u, std::thread::hardware_concurrency()));
    return pool;
}

// Blocking work waits on other processes and sleeps; it gets threads of its own so it never
// starves the command workers.
asio::thread_pool& blocking_pool() {
    static asio::thread_pool pool(16);
    return pool;
}

}  // namespace

void spawn(std::function<void()> task) {
    asio::post(worker_pool(), std::move(task));
}

void spawn_blocking_detached(std::function<void()> task) {
    asio::post(blocking_pool(), std::move(task));
}

}  // namespace kps::common
