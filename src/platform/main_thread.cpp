#include "platform/main_thread.h"

#include <glib.h>

#include <atomic>
#include <thread>

namespace kps::platform {
namespace {

std::atomic<std::thread::id> main_thread_id{};

gboolean run_queued(gpointer data) {
    auto* work = static_cast<std::function<void()>*>(data);
    (*work)();
    return G_SOURCE_REMOVE;
}

void free_queued(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void mark_main_thread() {
    main_thread_id = std::this_thread::get_id();
}

bool on_main_thread() {
    return main_thread_id.load() == std::this_thread::get_id();
}

void post_to_main(std::function<void()> work) {
    // Sources of one priority are dispatched in the order they were attached.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_queued, new std::function<void()>(std::move(work)),
                    free_queued);
}

void run_on_main(std::function<void()> work) {
    if (on_main_thread()) {
        work();
    } else {
        post_to_main(std::move(work));
    }
}

}  // namespace kps::platform
