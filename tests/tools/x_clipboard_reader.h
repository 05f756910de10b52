// A plain X client that asks every new CLIPBOARD owner for its text, on a thread of its own, as
// any program on the display may: what it got, and how often it was refused.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kps::tools {

class XClipboardReader {
  public:
    XClipboardReader();
    ~XClipboardReader();
    XClipboardReader(const XClipboardReader&) = delete;
    XClipboardReader& operator=(const XClipboardReader&) = delete;

    void stop();
    // It has its connection and reads from now on.
    bool ready() const { return ready_; }
    std::vector<std::string> texts();
    int refusals() const { return refusals_; }

  private:
    void run();

    std::atomic<bool> stop_ = false;
    std::atomic<bool> ready_ = false;
    std::atomic<int> refusals_ = 0;
    std::mutex mutex_;
    std::vector<std::string> texts_;
    std::thread thread_;
};

}  // namespace kps::tools
