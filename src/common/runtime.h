// The shared asynchronous runtime: the threads that run asynchronous commands and blocking
// work (insurer and database calls, biometric drives, long file or process waits).
//
// Every task may wait for a long time (an insurer call up to 60 s, a biometric drive up to
// 150 s), so the runtime never lets waiting tasks hold up the others: it keeps one thread per
// core and adds a thread whenever a task arrives while all of them are busy; the added
// threads end after a while without work. KPS_WORKER_THREADS sets the number of kept threads
// (for example 2, to behave like a two-core kiosk).
#pragma once

#include <cstddef>
#include <functional>

namespace kps::common {

// Runs `task` on a runtime thread; nobody waits for it. An exception that escapes the task
// is written to standard error and ends nothing else.
void spawn(std::function<void()> task);

// The number of threads the runtime keeps (one per core, or KPS_WORKER_THREADS).
std::size_t worker_threads();

}  // namespace kps::common
