// Waiting in a test for what another process or thread brings about (a window's state, a file,
// a record): the wait ends as soon as it holds, and only a hang runs into kReadyLimit.
#pragma once

#include <chrono>
#include <thread>

#include "running_process.h"

namespace kps::tools {

// Polls `check` every `pause` until it holds; false when kReadyLimit passed first.
template <typename Check>
bool eventually(Check check, std::chrono::milliseconds pause = std::chrono::milliseconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + kReadyLimit;
    while (!check()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}

}  // namespace kps::tools
