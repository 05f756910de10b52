#include "platform/main_thread.h"

#include <glib.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace kps::platform {
namespace {

std::atomic<std::thread::id> main_thread_id{};

// Work is handed over through this queue under our own lock rather than as the idle source's
// data, so the hand-over between threads is one that a race detector can see (GLib's own
// locks are invisible to it). Each idle source runs the oldest queued work.
struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> work;
};

Queue& queue() {
    static Queue* const instance = new Queue;  // idle sources may still run during exit
    return *instance;
}

gboolean run_queued(gpointer) {
    std::function<void()> work;
    {
        std::lock_guard lock(queue().mutex);
        work = std::move(queue().work.front());
        queue().work.pop_front();
    }
    work();
    return G_SOURCE_REMOVE;
}

}  // namespace

void mark_main_thread() {
    main_thread_id = std::this_thread::get_id();
}

bool on_main_thread() {
    return main_thread_id.load() == std::this_thread::get_id();
}

void post_to_main(std::function<void()> work) {
    {
        std::lock_guard lock(queue().mutex);
        queue().work.push_back(std::move(work));
    }
    // One source per queued work, attached after it is queued: a source never finds the queue
    // empty, and work runs in the order it was queued.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_queued, nullptr, nullptr);
}

void run_on_main(std::function<void()> work) {
    if (on_main_thread()) {
        work();
    } else {
        post_to_main(std::move(work));
    }
}

}  // namespace kps::platform
