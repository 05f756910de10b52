// Detached threads (SEP writing, ticket printing, pop-up dismissal, installer start): started,
// never joined. A thread that cannot be started is reported, never a crash.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <string>

namespace kps::common {

// Starts `body` on a new detached thread. Returns false, after writing "failed to spawn
// thread" and the system's reason to standard error, when no thread can be created.
bool start_detached(std::function<void()> body);

// The same without the log line: fails with the system's reason, for callers that report it
// in their own words.
std::expected<void, std::string> try_start_detached(std::function<void()> body);

// Waits until no thread started by start_detached is still running, or the time is up.
// Only tools that end the process right after a command (the headless harness) need this.
bool wait_for_detached(std::chrono::milliseconds limit);

}  // namespace kps::common
