// kps-page-server <dist-dir>: serves the built page on 127.0.0.1 (a free port) the way the kiosk
// window does — unknown paths answer index.html — and answers POST /invoke/<command> with the
// kiosk's real dispatcher, in process, as {"ok":<reply>} or {"error":<text>}. Browser tests put
// a shim in place of the shell's message handler that posts each page call here.
//
// Backend events ("updater-progress") are kept in order and handed out by GET /events?after=<n>
// as {"next":<count>,"events":[{"event":...,"payload":...},...]}, the events after the first n;
// the browser shim polls it and delivers them to the page as the kiosk window does.
//
// The first line on standard output is "KPS_PAGE_SERVER http://127.0.0.1:<port>/"; everything
// the kiosk logs goes to standard error. The server stops when standard input is closed.
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/dispatcher.h"
#include "common/detached.h"
#include "common/json.h"
#include "common/log.h"
#include "recording_window.h"
#include "running_process.h"

namespace {

using kps::common::Json;

// Every event emitted so far, in order.
class EventLog : public kps::platform::AppEvents {
  public:
    void emit(const std::string& event, const Json& payload) override {
        kps::common::log_err("[kps-page-server] event {} {}", event,
                             kps::common::dump_compact(payload));
        std::lock_guard lock(mutex_);
        events_.push_back(Json{{"event", event}, {"payload", payload}});
    }

    Json after(size_t seen) const {
        std::lock_guard lock(mutex_);
        Json list = Json::array();
        for (size_t i = seen; i < events_.size(); ++i) list.push_back(events_[i]);
        return Json{{"next", events_.size()}, {"events", std::move(list)}};
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Json> events_;
};

const std::shared_ptr<EventLog>& event_log() {
    static const auto log = std::make_shared<EventLog>();
    return log;
}

// Runs one page call through the real dispatcher and waits for its answer.
kps::app::CommandResult invoke(const std::string& name, const std::string& body) {
    kps::app::CommandCall call;
    call.name = name;
    auto parsed = kps::common::parse_json(body);
    if (parsed && parsed->is_object()) {
        call.args = std::move(*parsed);
    } else {
        call.args = body;
    }
    call.window = std::make_shared<kps::tools::RecordingWindow>(
        [](const std::string& op) { kps::common::log_err("[kps-page-server] window {}", op); });
    call.app = event_log();
    auto answered = std::make_shared<std::promise<kps::app::CommandResult>>();
    auto answer = answered->get_future();
    call.reply = [answered](kps::app::CommandResult result) {
        answered->set_value(std::move(result));
    };
    if (!kps::app::dispatch_command(std::move(call))) {
        return std::unexpected(kps::app::command_not_found_text(name));
    }
    return answer.get();
}

std::string read_file(const std::filesystem::path& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kps-page-server <dist-dir>\n");
        return 2;
    }
    const std::filesystem::path dist = argv[1];
    const std::string index_html = read_file(dist / "index.html");
    if (index_html.empty()) {
        std::fprintf(stderr, "kps-page-server: no index.html in %s\n", argv[1]);
        return 2;
    }
    const int announce_fd = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);

    httplib::Server server;
    if (!server.set_mount_point("/", dist.string())) {
        std::fprintf(stderr, "kps-page-server: cannot serve %s\n", argv[1]);
        return 2;
    }
    server.Get("/events", [](const httplib::Request& req, httplib::Response& res) {
        size_t seen = 0;
        if (req.has_param("after"))
            seen = std::strtoull(req.get_param_value("after").c_str(), nullptr, 10);
        res.set_content(kps::common::dump_compact(event_log()->after(seen)), "application/json");
    });
    // Like the kiosk's own scheme: a path the page does not have answers the HTML document.
    server.Get(".*", [&index_html](const httplib::Request&, httplib::Response& res) {
        res.set_content(index_html, "text/html");
    });
    server.Post(R"(/invoke/([A-Za-z0-9_]+))",
                [](const httplib::Request& req, httplib::Response& res) {
                    const auto result = invoke(req.matches[1].str(), req.body);
                    Json line = Json::object();
                    if (result) {
                        line["ok"] = *result;
                    } else {
                        line["error"] = result.error();
                    }
                    res.set_content(kps::common::dump_compact(line), "application/json");
                });

    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "kps-page-server: cannot bind 127.0.0.1\n");
        return 1;
    }
    const std::string announce = "KPS_PAGE_SERVER http://127.0.0.1:" + std::to_string(port) + "/\n";
    (void)!write(announce_fd, announce.data(), announce.size());
    close(announce_fd);

    std::thread watch_stdin([&server] {
        char buffer[256];
        while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
        server.stop();
    });
    server.listen_after_bind();
    watch_stdin.join();
    kps::common::wait_for_detached(kps::tools::kReadyLimit);
    return 0;
}
