// FRISTA is found by its process, window titles and sizes, and driven with clicks at
// positions relative to its windows. Its dashboard's input box is looked up on the desktop
// through UI Automation (class "TkChild"), which a program running under Wine does not expose
// to X11: the drive takes its "no box" branch and clicks the window's centre.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app_search.h"
#include "drives.h"
#include "exact_paste.h"
#include "platform/process_table.h"
#include "timing.h"
#include "wine_clipboard.h"

namespace kps::biometric_driver {
namespace {

using namespace std::chrono_literals;
namespace keysym = platform::keysym;
using platform::ScreenSize;
using platform::XWindowId;

// Helper windows of the toolkit and the input method, never FRISTA's own.
constexpr std::array<std::string_view, 3> kExcludedClasses = {"TtkMonitorClass", "MSCTFIME UI",
                                                              "IME"};
constexpr std::string_view kLoginWord = "login";
constexpr std::string_view kResultPopupTitle = "Hasil Pengenalan Wajah";
constexpr int kMinWidth = 100;
constexpr int kMinHeight = 80;
constexpr ScreenSize kLoginSize{806, 529};
constexpr ScreenSize kDashboardSize{1206, 549};
// Where a window centred on a screen smaller than itself is placed.
constexpr int kFallbackPosition = 50;

constexpr milliseconds kSettleLimit = 8000ms;
constexpr milliseconds kSettleInterval = 100ms;
constexpr milliseconds kDashboardLimit = 15000ms;
constexpr milliseconds kDashboardInterval = 150ms;
// The window manager's and FRISTA's time to close a pop-up; not scaled.
constexpr milliseconds kPopupCloseLimit = 2000ms;

constexpr std::string_view kNotFound = "Jendela FRISTA tidak ditemukan";
constexpr std::string_view kLoginInactive = "Jendela login FRISTA tidak aktif";
constexpr std::string_view kNoDashboard = "Login FRISTA tidak berpindah ke dashboard";
constexpr std::string_view kDashboardInactive = "Jendela dashboard FRISTA tidak aktif";

struct FristaWindow {
    AppWindow app;
    std::string title;
};

// The cause behind a failure text, for the staff who read the driver's standard error.
std::unexpected<std::string> failure(std::string_view text, std::string_view cause) {
    std::fprintf(stderr, "kps-biometric-driver: %.*s\n", static_cast<int>(cause.size()),
                 cause.data());
    return std::unexpected(std::string(text));
}

// One paste of the drive, named in the lines for the staff: the failure's cause, and a paste
// that FRISTA took only when it was offered again.
std::expected<void, std::string> paste_step(DriverDesktop& desktop, const AppWindow& app,
                                            WineSessionClipboard* session, std::string_view step,
                                            const std::string& value, bool secret,
                                            std::string_view failure_text) {
    const auto pasted = paste_exact_text(desktop, app, value, secret, session);
    const std::string paste = "the " + std::string(step) + " paste";
    if (!pasted)
        return failure(failure_text, "FRISTA did not take " + paste + ": " + pasted.error());
    if (!pasted->first_offer_missed.empty()) {
        std::fprintf(stderr,
                     "kps-biometric-driver: FRISTA took %s when it was offered again (%s)\n",
                     paste.c_str(), pasted->first_offer_missed.c_str());
    }
    return {};
}

bool excluded_class(std::string_view window_class) {
    // WM_CLASS holds the instance and the class name, joined by a blank.
    return std::ranges::any_of(kExcludedClasses, [&](std::string_view excluded) {
        return window_class == excluded || window_class.starts_with(std::string(excluded) + " ") ||
               window_class.ends_with(" " + std::string(excluded));
    });
}

// FRISTA's main window (its login window or its dashboard): shown or minimised, of a
// "frista" process, not a helper class, minimised or larger than 100 by 80, and neither a
// dialog, nor owned by another window, nor the result pop-up: a warning pop-up after a failed
// login has no "Login" in its title and would otherwise pass for the dashboard, and a result
// pop-up on top would be taken for it.
std::optional<FristaWindow> find_frista_window(DriverDesktop& desktop) {
    for (const auto& window : desktop.windows.client_windows_top_first()) {
        if (!window.visible || !window.pid || window.dialog_type || window.transient ||
            window.title == kResultPopupTitle) {
            continue;
        }
        if (platform::program_name_of(*window.pid) != kFristaProcessName) {
            continue;
        }
        if (excluded_class(window.window_class)) continue;
        if (!window.iconic) {
            const auto rect = desktop.windows.outer_rect(window.id);
            if (!rect || rect->width <= kMinWidth || rect->height <= kMinHeight) continue;
        }
        return FristaWindow{{window.id, *window.pid}, window.title};
    }
    return std::nullopt;
}

bool is_login(const FristaWindow& window) {
    return lower_ascii(window.title).contains(kLoginWord);
}

// Restores the window, gives it the outer `size` centred on the screen, keeps it above the
// kiosk and activates it, and waits until the window manager shows it so. (The Alt press that
// lifts the desktop's foreground lock on Windows has no X11 counterpart: activation requests
// marked as a pager's are taken.)
void center_window(DriverDesktop& desktop, XWindowId window, ScreenSize size) {
    const auto shown = shown_window(desktop, window);
    desktop.windows.restore(window);
    if (shown && shown->iconic) pause(60ms);
    wait_shown(desktop, window);
    const ScreenSize screen = desktop.windows.screen_size();
    const auto centred = [](int free) {
        const int position = static_cast<int>(std::lround(free / 2.0));
        return position < 0 ? kFallbackPosition : position;
    };
    const platform::WindowRect place{centred(screen.width - size.width),
                                     centred(screen.height - size.height), size.width, size.height};
    desktop.windows.set_keep_above(window, true);
    desktop.windows.move_resize(window, place.x, place.y, size);
    desktop.windows.activate(window);
    wait_shown(desktop, window, {.place = place, .active = true});
}

// The foreground check: FRISTA's window is the active one, if need be after its activation
// by title.
std::expected<void, std::string> bring_forward(DriverDesktop& desktop, const FristaWindow& window,
                                               std::string_view failure) {
    const auto in_front = [&] { return desktop.windows.active_window() == window.app.id; };
    if (in_front()) return {};
    activate_by_title(desktop, window.title);
    pause(150ms);
    if (in_front()) return {};
    return std::unexpected(std::string(failure));
}

std::expected<FristaWindow, std::string> find_or_start(DriverDesktop& desktop,
                                                       const DriverInputs& inputs) {
    const auto find = [&] { return find_frista_window(desktop); };
    std::optional<FristaWindow> window = find_running(kFristaProcessName, find);
    if (!window) window = start_and_find(inputs.app_path, find);
    if (!window) return std::unexpected(std::string(kNotFound));

    // Settle: a freshly started FRISTA may replace its first window (splash, login).
    poll_until(bound(kSettleLimit), kSettleInterval, [&] {
        if (auto current = find_frista_window(desktop)) {
            window = std::move(current);
            return true;
        }
        return false;
    });
    return *window;
}

// Closes FRISTA's own dialogs and owned windows (the warning of a login it refused before): one
// left over the login form would take the clicks meant for the form. A close is a request: one
// that stays is given the window manager's time, after which the click check decides.
void close_own_popups(DriverDesktop& desktop, pid_t frista) {
    const auto popups = [&] {
        std::vector<platform::XWindowId> found;
        for (const auto& window : desktop.windows.client_windows()) {
            if (window.visible && window.pid == frista &&
                (window.dialog_type || window.transient)) {
                found.push_back(window.id);
            }
        }
        return found;
    };
    const auto open = popups();
    if (open.empty()) return;
    for (const auto id : open) desktop.windows.request_close(id);
    poll_until(kPopupCloseLimit, kSettleInterval, [&] { return popups().empty(); });
}

std::expected<FristaWindow, std::string> log_in(DriverDesktop& desktop, FristaWindow window,
                                                const DriverInputs& inputs,
                                                WineSessionClipboard* session) {
    const auto inactive = [] { return std::unexpected(std::string(kLoginInactive)); };
    close_own_popups(desktop, window.app.pid);
    center_window(desktop, window.app.id, kLoginSize);
    pause(250ms);
    if (auto front = bring_forward(desktop, window, kLoginInactive); !front) {
        return std::unexpected(front.error());
    }
    if (!click_relative(desktop, window.app.id, 0.50, 0.42)) return inactive();  // user box
    if (auto pasted = paste_step(desktop, window.app, session, "user name", inputs.officer_user,
                                 false, kLoginInactive);
        !pasted) {
        return std::unexpected(pasted.error());
    }
    if (!press_key(desktop, window.app, keysym::kTab)) return inactive();
    pause(100ms);
    if (auto pasted = paste_step(desktop, window.app, session, "password", inputs.officer_password,
                                 true, kLoginInactive);
        !pasted) {
        return std::unexpected(pasted.error());
    }
    // The login button, pressed once.
    if (!click_relative(desktop, window.app.id, 0.50, 0.74)) return inactive();

    std::optional<FristaWindow> dashboard;
    const auto deadline = std::chrono::steady_clock::now() + bound(kDashboardLimit);
    while (!dashboard && std::chrono::steady_clock::now() < deadline) {
        pause(kDashboardInterval);
        auto current = find_frista_window(desktop);
        if (current && !is_login(*current)) dashboard = std::move(current);
    }
    if (!dashboard) return std::unexpected(std::string(kNoDashboard));
    return *dashboard;
}

// Closes a result pop-up left over from an earlier recognition. The close is a request: a
// pop-up that hangs cannot hold the drive.
void close_result_popups(DriverDesktop& desktop) {
    for (const auto& window : desktop.windows.client_windows()) {
        if (window.title == kResultPopupTitle) desktop.windows.request_close(window.id);
    }
    desktop.windows.sync();
}

}  // namespace

std::expected<void, std::string> drive_frista(DriverDesktop& desktop, const DriverInputs& inputs) {
    auto window = find_or_start(desktop, inputs);
    if (!window) return std::unexpected(window.error());
    // Under Wine the pastes go through FRISTA's Wine session, seen through the Windows helper,
    // which starts meanwhile.
    const auto session = WineSessionClipboard::of(window->app.pid);
    if (is_login(*window)) {
        window = log_in(desktop, *window, inputs, session.get());
        if (!window) return std::unexpected(window.error());
    }
    close_result_popups(desktop);

    if (inputs.card_number.empty()) {
        desktop.windows.minimize_and_lower(window->app.id);
        desktop.windows.sync();
        return {};
    }
    center_window(desktop, window->app.id, kDashboardSize);
    pause(200ms);
    if (auto front = bring_forward(desktop, *window, kDashboardInactive); !front) return front;
    // The input box cannot be looked up: the click at the centre lands in it. No Enter: FRISTA
    // starts the recognition itself.
    if (!click_relative(desktop, window->app.id, 0.50, 0.50)) {
        return std::unexpected(std::string(kDashboardInactive));
    }
    if (auto pasted = paste_step(desktop, window->app, session.get(), "card number",
                                 inputs.card_number, false, kDashboardInactive);
        !pasted) {
        return pasted;
    }
    desktop.windows.sync();
    return {};
}

}  // namespace kps::biometric_driver
