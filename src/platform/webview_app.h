// The desktop web-view shell: one GTK window showing the embedded page in a WebKit view,
// served from the page's own secure scheme (kps://app/), with the page bridge for backend
// calls, backend-to-page events, the link start-up script and the navigation guard.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/app_events.h"
#include "platform/embedded_asset.h"
#include "platform/kiosk_window.h"
#include "platform/page_bridge.h"

namespace kps::platform {

struct WindowSettings {
    std::string label = "main";
    std::string page = "index.html";
    std::string title;
    int width = 800;
    int height = 600;
    int min_width = 0;
    int min_height = 0;
    bool maximized = false;
    bool decorations = true;
    bool resizable = true;
};

// What the application receives from the shell: its window and its event channel.
struct ShellHandles {
    std::shared_ptr<KioskWindow> window;
    std::shared_ptr<AppEvents> events;
};

struct WebViewApp {
    // Names the web view's data folder under the user's data folder, where browser storage
    // persists between starts.
    std::string identifier;
    WindowSettings window;
    std::span<const EmbeddedAsset> assets;
    // Called on the main thread with every call of the page.
    std::function<void(PageCall, const ShellHandles&)> on_call;
    // Called once on the main thread, from the event loop, after the window exists.
    std::function<void(const ShellHandles&)> on_ready;
};

// Creates the window and runs the event loop until the window is closed. Fails, before any
// window exists, with the description of what could not be built (no display, for example).
std::expected<void, std::string> run_webview_app(const WebViewApp& app);

}  // namespace kps::platform
