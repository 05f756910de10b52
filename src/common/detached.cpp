#include "common/detached.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "common/log.h"

namespace kps::common {
namespace {

std::mutex running_mutex;
std::condition_variable running_changed;
int running = 0;

}  // namespace

std::expected<void, std::string> try_start_detached(std::function<void()> body) {
    {
        std::lock_guard lock(running_mutex);
        ++running;
    }
    try {
        std::thread([body = std::move(body)] {
            body();
            std::lock_guard lock(running_mutex);
            --running;
            running_changed.notify_all();
        }).detach();
        return {};
    } catch (const std::system_error& e) {
        std::lock_guard lock(running_mutex);
        --running;
        return std::unexpected(std::string(e.what()));
    }
}

bool start_detached(std::function<void()> body) {
    auto started = try_start_detached(std::move(body));
    if (!started) log_err("failed to spawn thread: {}", started.error());
    return started.has_value();
}

bool wait_for_detached(std::chrono::milliseconds limit) {
    std::unique_lock lock(running_mutex);
    return running_changed.wait_for(lock, limit, [] { return running == 0; });
}

}  // namespace kps::common
