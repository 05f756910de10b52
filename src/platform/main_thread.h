// The main thread runs the window event loop; every window operation, page reply and page
// event is applied there. Other threads hand work to it in order.
#pragma once

#include <functional>

namespace kps::platform {

// Records the calling thread as the one that runs the event loop.
void mark_main_thread();
bool on_main_thread();

// Runs `work` on the main thread: at once when called there, else queued to the event loop
// behind the work queued before it, without waiting.
void run_on_main(std::function<void()> work);

// Queues `work` to the event loop even when called on the main thread.
void post_to_main(std::function<void()> work);

}  // namespace kps::platform
