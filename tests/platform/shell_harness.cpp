// kps-shell-harness: the real web-view shell and dispatcher with a handful of test commands,
// showing the bridge scenario page. It prints "[HARNESS] ready ..." when its setup hook runs
// and "[HARNESS] report <json>" with the page's outcomes, and exits 0 when its window closes.
#include <chrono>
#include <thread>
#include <vector>

#include "app/command_table.h"
#include "app/page_calls.h"
#include "common/log.h"
#include "fixture_pages.h"
#include "platform/webview_app.h"

namespace {

using kps::app::CommandArgs;
using kps::app::CommandResult;
using kps::app::CommandSpec;
using kps::app::Mode;
using kps::common::Json;

CommandResult echo(const CommandArgs& args) {
    auto value = args.value("value");
    if (!value) return std::unexpected(value.error());
    return *value;
}

CommandResult echo_later(const CommandArgs& args) {
    auto value = args.value("value");
    if (!value) return std::unexpected(value.error());
    auto delay = args.value("delay");
    if (delay && delay->is_number_integer()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay->get<int>()));
    }
    return *value;
}

CommandResult fail(const CommandArgs&) {
    return std::unexpected(std::string("Gagal memuat data: koneksi \"terputus\""));
}

CommandResult need_name(const CommandArgs& args) {
    auto name = args.text("name");
    if (!name) return std::unexpected(name.error());
    return Json(*name);
}

CommandResult emit_from_worker(const CommandArgs& args) {
    args.app()->emit(
        "updater-progress",
        Json{{"downloaded", 5}, {"total", 10}, {"percentage", 50}, {"status", "Mengunduh... 50%"}});
    return Json(nullptr);
}

CommandResult window_from_worker(const CommandArgs& args) {
    const auto& window = args.window();
    window->set_decorations(false);
    const auto handle = window->native_handle();
    return Json{{"label", window->label()}, {"handle", handle ? Json(*handle) : Json(nullptr)}};
}

CommandResult report(const CommandArgs& args) {
    auto results = args.value("results");
    if (!results) return std::unexpected(results.error());
    kps::common::log_out("[HARNESS] report {}", kps::common::dump_compact(*results));
    return Json(nullptr);
}

}  // namespace

int main() {
    static const std::vector<CommandSpec> commands = {
        {"echo_sync", Mode::Sync, echo},
        {"echo_async", Mode::Async, echo_later},
        {"fail_sync", Mode::Sync, fail},
        {"fail_async", Mode::Async, fail},
        {"need_name", Mode::Sync, need_name},
        {"emit_from_worker", Mode::Async, emit_from_worker},
        {"window_from_worker", Mode::Async, window_from_worker},
        {"report", Mode::Sync, report},
    };
    static const kps::app::CommandTable table{commands};
    kps::platform::WebViewApp app{
        .identifier = "kps-shell-harness",
        .window = {.label = "main",
                   .page = "index.html",
                   .title = "KPS SHELL HARNESS",
                   .width = 800,
                   .height = 600,
                   .min_width = 640,
                   .min_height = 480,
                   .maximized = false,
                   .decorations = true,
                   .resizable = true},
        .assets = kps::tests::bridge_page(),
        .on_call =
            [](kps::platform::PageCall call, const kps::platform::ShellHandles& shell) {
                kps::app::serve_page_call(table, std::move(call), shell);
            },
        .on_ready =
            [](const kps::platform::ShellHandles& shell) {
                const auto handle = shell.window->native_handle();
                kps::common::log_out("[HARNESS] ready {} {}", shell.window->label(),
                                     handle ? *handle : 0);
            },
    };
    if (auto ran = kps::platform::run_webview_app(app); !ran) {
        kps::common::log_err("[HARNESS] {}", ran.error());
        return 101;
    }
    return 0;
}
