// Asynchronous commands wait on the network and the database for up to a minute. On a
// two-core kiosk (ctest runs this suite with KPS_WORKER_THREADS=2), calls held by a slow
// server must not hold up a quick command such as the queue screen's count.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "common/http_client.h"
#include "common/runtime.h"
#include "running_process.h"
#include "server_thread.h"

namespace kps::app {
namespace {

using namespace std::chrono_literals;

// A server that holds every request until it is released (at the latest when it goes).
class HeldServer {
  public:
    HeldServer() {
        server_.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            ++arrived_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
            res.set_content("released", "text/plain");
        });
        listening_.emplace(server_);
    }
    ~HeldServer() { release(); }

    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(listening_->port()) + "/held";
    }
    bool wait_for_arrivals(int count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return arrived_ >= count; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    httplib::Server server_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool released_ = false;
    std::optional<tools::ServerThread> listening_;
};

HeldServer& held_server() {
    static HeldServer server;
    return server;
}

CommandResult slow_insurer_call(const CommandArgs&) {
    // Longer than any wait of the test: only the server's release ends the call.
    auto response =
        common::http_send({.url = held_server().url(), .timeout = 2 * tools::kReadyLimit});
    if (!response) return std::unexpected(response.error().text);
    return Json(response->body);
}
CommandResult quick_count(const CommandArgs&) {
    return Json(3);
}

const std::vector<CommandSpec> kCommands = {
    {"search_rujukan_bpjs", Mode::Async, slow_insurer_call},
    {"get_total_antrian_loket_cmd", Mode::Async, quick_count},
};
const CommandTable kTable{kCommands};

// Collects the answers of calls made from the test.
struct Answers {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<CommandResult> results;

    CommandCall call(std::string name) {
        CommandCall c;
        c.name = std::move(name);
        c.reply = [this](CommandResult r) {
            std::lock_guard lock(mutex);
            results.push_back(std::move(r));
            arrived.notify_all();
        };
        return c;
    }
    bool wait_for(size_t count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, limit, [&] { return results.size() >= count; });
    }
};

TEST(AsyncCommands, SlowCallsDoNotStarveAQuickOne) {
    ASSERT_EQ(common::worker_threads(), 2u)
        << "this suite runs with KPS_WORKER_THREADS=2, like a two-core kiosk";
    Answers answers;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(dispatch_command(kTable, answers.call("search_rujukan_bpjs")));
    }
    ASSERT_TRUE(held_server().wait_for_arrivals(3, tools::kReadyLimit))
        << "the third slow call never reached the server: it waits for a worker";

    // The slow calls are held until the release below, so an answer now is one they did not
    // starve, however long a loaded machine takes to give it.
    ASSERT_TRUE(dispatch_command(kTable, answers.call("get_total_antrian_loket_cmd")));
    ASSERT_TRUE(answers.wait_for(1, tools::kReadyLimit)) << "the quick command was not answered";
    {
        std::lock_guard lock(answers.mutex);
        EXPECT_EQ(answers.results.front(), CommandResult(Json(3)));
    }

    held_server().release();
    ASSERT_TRUE(answers.wait_for(4, tools::kReadyLimit));
    std::lock_guard lock(answers.mutex);
    for (size_t i = 1; i < answers.results.size(); ++i) {
        EXPECT_EQ(answers.results[i], CommandResult(Json("released")));
    }
}

}  // namespace
}  // namespace kps::app
