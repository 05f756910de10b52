#include "app/run_app.h"

#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/command_table.h"
#include "app/page_calls.h"
#include "common/log.h"

namespace kps::app {
namespace {

constexpr size_t kContextStackSize = 8 * 1024 * 1024;

struct ContextThread {
    ContextSource generate;
    std::optional<std::expected<AppContext, std::string>> result;
};

void* run_context_thread(void* data) {
    auto* thread = static_cast<ContextThread*>(data);
    try {
        thread->result = thread->generate();
    } catch (const std::exception& e) {
        thread->result = std::unexpected(std::string(e.what()));
    }
    return nullptr;
}

// Log lines are written unbuffered, so nothing is lost by ending without the exit handlers,
// which would otherwise wait for commands still running on the worker threads.
[[noreturn]] void end_process(int code) {
    std::_Exit(code);
}

[[noreturn]] void fatal(const std::string& text) {
    common::log_err(text);
    end_process(101);
}

AppContext create_context(ContextSource generate) {
    ContextThread thread{.generate = std::move(generate), .result = std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kContextStackSize);
    pthread_t id;
    const int error = pthread_create(&id, &attributes, run_context_thread, &thread);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        fatal(fmt::format("unable to create thread with 8MiB stack: {} (os error {})",
                          std::strerror(error), error));
    }
    pthread_setname_np(id, "kps-context");
    pthread_join(id, nullptr);
    if (!thread.result || !*thread.result) {
        fatal(fmt::format("failed to create the generated application context: {}",
                          thread.result ? thread.result->error() : "no result"));
    }
    return std::move(**thread.result);
}

}  // namespace

void run_app(SetupHook setup, ContextSource generate) {
    const AppContext context = create_context(std::move(generate));
    platform::WebViewApp app{
        .identifier = context.identifier,
        .window = context.main_window,
        .assets = context.assets,
        .on_call =
            [](platform::PageCall call, const platform::ShellHandles& shell) {
                serve_page_call(kiosk_commands(), std::move(call), shell);
            },
        .on_ready = std::move(setup),
    };
    if (auto ran = platform::run_webview_app(app); !ran) {
        fatal("error while running kerovana sulvaki vestra application: " + ran.error());
    }
    end_process(0);
}

}  // namespace kps::app
