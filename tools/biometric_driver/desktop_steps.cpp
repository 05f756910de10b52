#include "desktop_steps.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "timing.h"

namespace kps::biometric_driver {
namespace {

using namespace std::chrono_literals;
namespace keysym = platform::keysym;

// The window manager's time to show a window as asked: the 2 s the application's own boxes
// are given to come up. Not scaled: it is the window manager that is waited for.
constexpr milliseconds kWindowManagerLimit = 2000ms;
constexpr milliseconds kWindowManagerInterval = 20ms;

bool is_active(DriverDesktop& desktop, platform::XWindowId window) {
    return desktop.windows.active_window() == window;
}

bool shown_as(DriverDesktop& desktop, platform::XWindowId window, const ShownAs& as) {
    const auto now = desktop.windows.describe(window);
    if (!now || !now->viewable || now->iconic || now->hidden) return false;
    if (as.place) {
        const auto rect = desktop.windows.outer_rect(window);
        if (!rect || rect->x != as.place->x || rect->y != as.place->y) return false;
        if (as.place->width != 0 && rect->width != as.place->width) return false;
        if (as.place->height != 0 && rect->height != as.place->height) return false;
    }
    return !as.active || is_active(desktop, window);
}

}  // namespace

std::optional<DriverDesktop> open_desktop() {
    auto windows = platform::X11Desktop::open();
    auto clipboard = platform::ClipboardOffer::open();
    if (!windows || !clipboard) return std::nullopt;
    return DriverDesktop{std::move(*windows), std::move(clipboard)};
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::optional<platform::DesktopWindow> shown_window(DriverDesktop& desktop,
                                                    platform::XWindowId window) {
    for (const auto& candidate : desktop.windows.client_windows()) {
        if (candidate.id == window && candidate.visible) return candidate;
    }
    return std::nullopt;
}

bool wait_shown(DriverDesktop& desktop, platform::XWindowId window, const ShownAs& as) {
    return poll_until(kWindowManagerLimit, kWindowManagerInterval,
                      [&] { return shown_as(desktop, window, as); });
}

bool activate_by_title(DriverDesktop& desktop, std::string_view title) {
    const std::string wanted = lower_ascii(title);
    const auto windows = desktop.windows.client_windows_top_first();
    auto match = std::ranges::find_if(
        windows, [&](const auto& w) { return w.visible && lower_ascii(w.title) == wanted; });
    if (match == windows.end()) {
        match = std::ranges::find_if(windows, [&](const auto& w) {
            return w.visible && lower_ascii(w.title).starts_with(wanted);
        });
    }
    if (match == windows.end()) return false;
    desktop.windows.activate(match->id);
    wait_shown(desktop, match->id, {.active = true});
    return true;
}

bool ensure_active(DriverDesktop& desktop, const AppWindow& app) {
    if (is_active(desktop, app.id)) return true;
    desktop.windows.restore(app.id);
    desktop.windows.activate(app.id);
    return wait_shown(desktop, app.id, {.active = true});
}

bool click_relative(DriverDesktop& desktop, platform::XWindowId window, double x, double y,
                    int min_width, int min_height) {
    const auto rect = desktop.windows.outer_rect(window);
    if (!rect) return false;
    if (rect->width <= min_width || rect->height <= min_height) return true;
    const int px = rect->x + static_cast<int>(std::lround(rect->width * x));
    const int py = rect->y + static_cast<int>(std::lround(rect->height * y));
    // The click goes to whatever shows at the point: a window kept above the application there
    // would get it.
    const auto on_top = [&] { return desktop.windows.topmost_at(window, px, py); };
    if (!on_top()) {
        desktop.windows.activate(window);
        if (!poll_until(kWindowManagerLimit, kWindowManagerInterval, on_top)) return false;
    }
    desktop.windows.move_pointer(px, py);
    pause(30ms);
    desktop.windows.left_button(true);
    pause(20ms);
    desktop.windows.left_button(false);
    pause(30ms);
    return true;
}

bool press_key(DriverDesktop& desktop, const AppWindow& app, std::uint32_t keysym) {
    if (!ensure_active(desktop, app)) return false;
    desktop.windows.press_keys({keysym});
    return true;
}

}  // namespace kps::biometric_driver
