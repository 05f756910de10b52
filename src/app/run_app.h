// Process start-up: the context is built on a thread of its own with an 8 MiB stack, then the
// web-view shell runs the window "main" with the page and the command dispatcher until the
// window closes. The process ends inside run_app: 0 when the window closes, 101 on a fatal
// start-up failure (with its text on standard error).
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "app/app_context.h"
#include "platform/webview_app.h"

namespace kps::app {

// Called once, on the main thread, after the window "main" exists.
using SetupHook = std::function<void(const platform::ShellHandles&)>;
using ContextSource = std::function<std::expected<AppContext, std::string>()>;

[[noreturn]] void run_app(SetupHook setup, ContextSource generate);

}  // namespace kps::app
