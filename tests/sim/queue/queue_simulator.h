// The hospital's admission-queue server, simulated on 127.0.0.1 for tests: it hands out
// numbers, ... and lists who is waiting, like the real one, and can be scripted
// to answer the next requests with any status, body or delay.
#pragma once

#include <httplib.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server_thread.h"

namespace kps::sim {

// One scripted answer.
struct QueueReply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    // Waits before the status line (a slow server) ...
    std::chrono::milliseconds head_delay{0};
    // ... or sends the status line and the first half of the body, then waits (a stalled body).
    std::chrono::milliseconds body_delay{0};
};

struct ReceivedRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string body;
    httplib::Headers headers;
};

class QueueSimulator {
  public:
    // Serves on 127.0.0.1 from a thread of its own: on `port`, or on a free port when 0.
    explicit QueueSimulator(int port = 0);
    ~QueueSimulator();
    QueueSimulator(const QueueSimulator&) = delete;
    QueueSimulator& operator=(const QueueSimulator&) = delete;

    int port() const { return listening_->port(); }
    std::string base_url() const;

    // The next count (GET /loket/antrian) or take (POST /loket/ambil-antrian) gets `reply`
    // instead of the simulated state; replies queue up in order.
    void script_count(QueueReply reply);
    void script_take(QueueReply reply);

    std::vector<ReceivedRequest> requests() const;

  private:
    void handle_count(const httplib::Request& req, httplib::Response& res);
    void handle_take(const httplib::Request& req, httplib::Response& res);
    void record(const httplib::Request& req);
    static void answer(const QueueReply& reply, httplib::Response& res);

    httplib::Server server_;
    mutable std::mutex mutex_;
    std::deque<QueueReply> count_script_;
    std::deque<QueueReply> take_script_;
    std::vector<ReceivedRequest> requests_;
    std::vector<std::string> waiting_;
    int issued_ = 0;
    // Last, so the server stops before the state its handlers use goes.
    std::optional<tools::ServerThread> listening_;
};

}  // namespace kps::sim
