// The shared asynchronous runtime: a pool of worker threads for asynchronous commands and a
// separate pool for blocking work (biometric warm-up, long file or process waits), both
// created on first use and living until the process ends.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace kps::common {

// Runs `task` on a worker thread; nobody waits for it.
void spawn(std::function<void()> task);

// Runs `task` on the blocking pool; nobody waits for it.
void spawn_blocking_detached(std::function<void()> task);

// Runs `fn` on the blocking pool and returns a future of its result.
template <typename Fn>
auto spawn_blocking(Fn fn) -> std::future<std::invoke_result_t<Fn>> {
    using Result = std::invoke_result_t<Fn>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(fn));
    auto future = task->get_future();
    spawn_blocking_detached([task] { (*task)(); });
    return future;
}

}  // namespace kps::common
