// Runs an httplib server on 127.0.0.1 from a thread of its own, for loopback test servers.
// The port is bound before the thread starts, so a failure throws with its reason and leaves
// no thread to join; a server that stops listening at once is reported instead of waited for.
#pragma once

#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace kps::tools {

class ServerThread {
  public:
    // Listens on `port`, or on a free port when it is 0.
    explicit ServerThread(httplib::Server& server, int port = 0) : server_(server) {
        port_ = port == 0 ? server_.bind_to_any_port("127.0.0.1")
                          : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
        if (port_ <= 0) {
            throw std::runtime_error("test server: cannot listen on 127.0.0.1" +
                                     (port == 0 ? "" : ":" + std::to_string(port)) + ": " +
                                     std::strerror(errno));
        }
        thread_ = std::thread([this] {
            server_.listen_after_bind();
            ended_ = true;
        });
        // stop() only reaches a server that is already listening.
        while (!server_.is_running()) {
            if (ended_) {
                thread_.join();
                throw std::runtime_error("test server: stopped listening on 127.0.0.1:" +
                                         std::to_string(port_) + " at once");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~ServerThread() {
        server_.stop();
        thread_.join();
    }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    int port() const { return port_; }

  private:
    httplib::Server& server_;
    int port_ = 0;
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

}  // namespace kps::tools
