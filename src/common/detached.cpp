#include "common/detached.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "common/log.h"

namespace kps::common {
namespace {

// The count of running detached threads. It lives until the process ends and is never
// destroyed: a thread still running when the process exits must find it intact.
struct Running {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

Running& running() {
    static Running* const instance = new Running;
    return *instance;
}

}  // namespace

std::expected<void, std::string> try_start_detached(std::function<void()> body) {
    Running& state = running();
    {
        std::lock_guard lock(state.mutex);
        ++state.count;
    }
    try {
        std::thread([&state, body = std::move(body)]() mutable {
            body();
            body = nullptr;  // its captures go before the thread counts as ended
            std::lock_guard lock(state.mutex);
            --state.count;
            state.changed.notify_all();
        }).detach();
        return {};
    } catch (const std::system_error& e) {
        std::lock_guard lock(state.mutex);
        --state.count;
        return std::unexpected(std::string(e.what()));
    }
}

bool start_detached(std::function<void()> body) {
    auto started = try_start_detached(std::move(body));
    if (!started) log_err("failed to spawn thread: {}", started.error());
    return started.has_value();
}

bool wait_for_detached(std::chrono::milliseconds limit) {
    Running& state = running();
    std::unique_lock lock(state.mutex);
    return state.changed.wait_for(lock, limit, [&state] { return state.count == 0; });
}

}  // namespace kps::common
