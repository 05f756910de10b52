// kps-invoke <command> [<json-args>]: runs the kiosk's real dispatcher without a window and
// prints exactly one line on standard output, {"ok":<reply>} (exit 0) or {"error":<text>}
// (exit 1). Log lines, window operations and page events go to standard error.
// kps-invoke --setup [<seconds>]: runs the kiosk's start-up step (setup_app) on a recording main
// window, waits for the work it starts in the background (the SEP journal's write-back) and
// prints {"ok":null}; when that work has not ended after <seconds> (a whole number from 1 to
// 86400, default 180) it stops waiting and says so in {"error":…} (exit 1). Any other argument
// prints the usage (exit 2).
#include <fmt/format.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/dispatcher.h"
#include "app/setup_app.h"
#include "common/detached.h"
#include "common/json.h"
#include "common/log.h"
#include "recording_window.h"
#include "running_process.h"

namespace {

using kps::common::Json;

class StderrEvents : public kps::platform::AppEvents {
  public:
    void emit(const std::string& event, const Json& payload) override {
        kps::common::log_err("[kps-invoke] event {} {}", event, kps::common::dump_compact(payload));
    }
};

constexpr long kLongestSetupWait = 86400;  // a day

int usage() {
    std::fprintf(stderr,
                 "usage: kps-invoke <command> [<json-args>] | --setup [<seconds>]\n"
                 "  <seconds>: a whole number from 1 to %ld (default 180)\n",
                 kLongestSetupWait);
    return 2;
}

// The seconds --setup waits: digits alone, from 1 to kLongestSetupWait.
std::optional<std::chrono::seconds> setup_wait(std::string_view text) {
    long seconds = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || text.front() == '-' || ec != std::errc() ||
        end != text.data() + text.size() || seconds < 1 || seconds > kLongestSetupWait) {
        return std::nullopt;
    }
    return std::chrono::seconds(seconds);
}

// Writes the one answer line; the exit status that goes with it.
int print_answer(int fd, kps::app::CommandResult result) {
    Json line = Json::object();
    if (result) {
        line["ok"] = std::move(*result);
    } else {
        line["error"] = result.error();
    }
    const std::string text = kps::common::dump_compact(line) + "\n";
    (void)!write(fd, text.data(), text.size());
    return result ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) return usage();
    // The answer line owns standard output; everything the kiosk logs goes to standard error.
    const int answer_fd = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    const auto log_window = [](const std::string& op) {
        kps::common::log_err("[kps-invoke] window {}", op);
    };

    if (std::string_view(argv[1]) == "--setup") {
        const auto limit = argc == 3 ? setup_wait(argv[2]) : kps::tools::kReadyLimit;
        if (!limit) return usage();
        kps::app::setup_app({.window = std::make_shared<kps::tools::RecordingWindow>(log_window),
                             .events = std::make_shared<StderrEvents>()});
        if (kps::common::wait_for_detached(*limit)) return print_answer(answer_fd, Json());
        print_answer(answer_fd,
                     std::unexpected(fmt::format(
                         "kps-invoke --setup stopped waiting after {} s: the kiosk's start-up "
                         "work (the SEP journal's write-back) has not ended",
                         limit->count())));
        // The work still running is cut off here, before anything it uses is torn down.
        std::_Exit(1);
    }

    kps::app::CommandCall call;
    call.name = argv[1];
    if (argc == 3) {
        auto parsed = kps::common::read_json(argv[2]);
        if (parsed && parsed->is_object()) {
            call.args = std::move(*parsed);
        } else if (kps::common::text_nests_too_deep(argv[2])) {
            // The shell refuses such a call before any command sees it.
            return print_answer(answer_fd, std::unexpected("invalid page call: " + parsed.error()));
        } else {
            call.args = std::string(argv[2]);
        }
    }
    call.window = std::make_shared<kps::tools::RecordingWindow>(log_window);
    call.app = std::make_shared<StderrEvents>();

    std::promise<kps::app::CommandResult> answered;
    auto answer = answered.get_future();
    call.reply = [&answered](kps::app::CommandResult result) {
        answered.set_value(std::move(result));
    };
    const std::string name = call.name;
    kps::app::CommandResult result;
    if (kps::app::dispatch_command(std::move(call))) {
        result = answer.get();
    } else {
        result = std::unexpected(kps::app::command_not_found_text(name));
    }
    const int status = print_answer(answer_fd, std::move(result));
    // Let detached work started by the command (a PDF, a print job) finish before exiting.
    kps::common::wait_for_detached(kps::tools::kReadyLimit);
    return status;
}
