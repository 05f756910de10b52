// Shared pieces of the update tests: a scratch folder, minisign signing through Debian's
// `minisign` tool, and a loopback HTTP server that serves manifests and installers.
#pragma once

#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "server_thread.h"

namespace kps::testing {

namespace fs = std::filesystem;

inline fs::path scratch_dir(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("kps-updater-test-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs minisign with the given arguments; true when it succeeded.
inline bool minisign(const std::string& args) {
    return std::system(("minisign " + args + " >/dev/null 2>&1 </dev/null").c_str()) == 0;
}

// The development key whose public half is the build's default updater key.
inline fs::path dev_secret_key() {
    return fs::path(KPS_FIXTURES_DIR) / "updater" / "dev.key";
}

// Serves whatever a test puts under a path; every body can be slowed down or cut in chunks.
class UpdateServer {
  public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string content_type = "application/octet-stream";
        bool announce_length = true;
        size_t chunk = 0;  // >0: the body is sent in pieces of this size with pauses
        int pause_ms = 0;
        // Called in the server's thread before each piece after the first, with the bytes sent.
        std::function<void(size_t)> before_piece;
        std::string location;  // a redirect to this path
    };

    UpdateServer() {
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Reply reply;
            {
                std::lock_guard lock(mutex_);
                ++requests_[req.path];
                const auto it = replies_.find(req.path);
                if (it == replies_.end()) {
                    res.status = 404;
                    return;
                }
                reply = it->second;
            }
            res.status = reply.status;
            if (!reply.location.empty()) {
                res.set_redirect(reply.location, reply.status);
                return;
            }
            if (reply.chunk == 0 && reply.pause_ms == 0) {
                res.set_content(reply.body, reply.content_type.c_str());
                return;
            }
            auto body = std::make_shared<std::string>(reply.body);
            auto provider = [body, reply](size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                if (offset > 0 && reply.before_piece) reply.before_piece(offset);
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.pause_ms));
                const size_t n =
                    std::min(reply.chunk == 0 ? body->size() : reply.chunk, body->size() - offset);
                return sink.write(body->data() + offset, n);
            };
            if (reply.announce_length) {
                res.set_content_provider(
                    body->size(), reply.content_type.c_str(),
                    [provider](size_t offset, size_t, httplib::DataSink& sink) {
                        return provider(offset, sink);
                    });
            } else {
                res.set_chunked_content_provider(reply.content_type.c_str(), provider);
            }
        });
        listening_.emplace(server_);
    }

    void put(const std::string& path, Reply reply) {
        std::lock_guard lock(mutex_);
        replies_[path] = std::move(reply);
    }
    int requests(const std::string& path) {
        std::lock_guard lock(mutex_);
        return requests_[path];
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(listening_->port()) + path;
    }

  private:
    httplib::Server server_;
    std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::map<std::string, int> requests_;
    std::optional<tools::ServerThread> listening_;
};

}  // namespace kps::testing
