// A receipt printer for tests: a TCP listener on 127.0.0.1 that keeps the bytes of every
// connection, registered in the private CUPS scheduler (CUPS_SERVER) as a raw queue whose
// socket:// device delivers each job to it. The queue is removed again on destruction.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "running_process.h"

namespace kps::testing {

class TestPrinter {
  public:
    // `name` is made unique to this process; see name().
    explicit TestPrinter(const std::string& name);
    ~TestPrinter();
    TestPrinter(const TestPrinter&) = delete;
    TestPrinter& operator=(const TestPrinter&) = delete;

    const std::string& name() const { return name_; }

    // The bytes of the next job that reached the printer, or none within `limit`.
    std::optional<std::string> next_job(std::chrono::milliseconds limit = tools::kReadyLimit);

  private:
    void serve();

    std::string name_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::string> jobs_;
    bool stopping_ = false;
};

// The CUPS socket of the test scheduler; aborts the test program loudly when it is not set.
std::string cups_server();

// Runs lpadmin (or another CUPS tool) against the test scheduler; returns its error output,
// empty on success.
std::string run_cups_tool(const std::vector<std::string>& argv);

}  // namespace kps::testing
