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

bool start_detached(std::function<void()> body) {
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
        return true;
    } catch (const std::system_error& e) {
        {
            std::lock_guard lock(running_mutex);
            --running;
        }
        log_err("failed to spawn thread: {}", e.what());
        return false;
    }
}

bool wait_for_detached(std::chrono::milliseconds limit) {
    std::unique_lock lock(running_mutex);
    return running_changed.wait_for(lock, limit, [] { return running == 0; });
}

}  // namespace kps::common
