// The fingerprint application is found by its process and window title. Its controls are
// known to the desktop by UI Automation identifiers (txtUsername, txtPassword, btnLogin,
// txtpsnoka, chNoka, lblUsername), which a program running under Wine does not expose to X11:
// every look-up of them takes its "not found" branch here, as the drive was laid out to do
// (relative clicks, Tab and Enter, the grace period for the dashboard).
#include <algorithm>
#include <array>
#include <string_view>

#include "app_search.h"
#include "drives.h"
#include "platform/process_table.h"
#include "timing.h"

namespace kps::biometric_driver {
namespace {

using namespace std::chrono_literals;
namespace keysym = platform::keysym;
using platform::XWindowId;

constexpr std::string_view kProcessName = "after";
constexpr std::string_view kActivationTitle = "Aplikasi Verifikasi dan Registrasi Sidik Jari";
constexpr std::array<std::string_view, 3> kTitleWords = {"sidik jari", "after",
                                                         "verifikasi dan registrasi"};
constexpr int kMinWidth = 200;
constexpr int kMinHeight = 150;
// A window starting beyond this area is moved back into sight before it is raised.
constexpr int kVisibleRight = 1600;
constexpr int kVisibleBottom = 900;
constexpr int kRescueX = 50;
constexpr int kRescueY = 50;

constexpr milliseconds kLoadPause = 2000ms;
constexpr milliseconds kLoginFormLimit = 10000ms;
constexpr milliseconds kLoginFormInterval = 150ms;
constexpr milliseconds kDashboardInterval = 200ms;
// Without the element look-ups the login button always counts as gone, so the dashboard is
// taken as ready once this grace has passed after the login (the 20 s bound of the wait and its
// failure cannot be reached).
constexpr milliseconds kDashboardGrace = 6000ms;

constexpr std::string_view kNotFound = "Jendela aplikasi sidik jari tidak ditemukan";
constexpr std::string_view kClosedOpening = "Jendela aplikasi sidik jari tertutup saat dibuka";
constexpr std::string_view kClosedLogin = "Jendela aplikasi sidik jari tertutup saat login";

// The application's main window: shown or minimised, of an "after" process, with one of the
// title words, and minimised or larger than 200 by 150.
std::optional<XWindowId> find_after_window(DriverDesktop& desktop) {
    for (const auto& window : desktop.windows.client_windows_top_first()) {
        if (!window.visible || !window.pid) continue;
        if (platform::program_name_of(*window.pid) != kProcessName) {
            continue;
        }
        const std::string title = lower_ascii(window.title);
        if (std::ranges::none_of(kTitleWords, [&](auto word) { return title.contains(word); })) {
            continue;
        }
        if (window.iconic) return window.id;
        const auto rect = desktop.windows.geometry(window.id);
        if (rect && rect->width > kMinWidth && rect->height > kMinHeight) return window.id;
    }
    return std::nullopt;
}

// Restores, moves back into sight when off-screen, and raises the window over a full-screen
// kiosk once, leaving it in the normal window order. (The desktop's foreground lock, lifted on
// Windows with an Alt press, has no X11 counterpart: the window manager takes activation
// requests marked as a pager's.)
void focus_window(DriverDesktop& desktop, XWindowId window) {
    const auto shown = shown_window(desktop, window);
    desktop.windows.restore(window);
    if (shown && shown->iconic) pause(60ms);
    const auto rect = desktop.windows.geometry(window);
    if (rect &&
        (rect->x < 0 || rect->x > kVisibleRight || rect->y < 0 || rect->y > kVisibleBottom)) {
        desktop.windows.set_keep_above(window, true);
        desktop.windows.move_resize(window, kRescueX, kRescueY, std::nullopt);
    }
    desktop.windows.bring_to_front(window);
    desktop.windows.sync();
}

std::expected<XWindowId, std::string> start_and_wait_for_login(DriverDesktop& desktop,
                                                               const DriverInputs& inputs) {
    const auto window = start_and_find(inputs.app_path, [&] { return find_after_window(desktop); });
    if (!window) return std::unexpected(std::string(kNotFound));

    pause(bound(kLoadPause));
    focus_window(desktop, *window);
    activate_by_title(desktop, kActivationTitle);
    // The login form's controls cannot be looked up; the wait only watches the window.
    bool closed = false;
    poll_until(bound(kLoginFormLimit), kLoginFormInterval, [&] {
        closed = !shown_window(desktop, *window);
        return closed;
    });
    if (closed) return std::unexpected(std::string(kClosedOpening));
    return *window;
}

std::expected<void, std::string> log_in(DriverDesktop& desktop, XWindowId window,
                                        const DriverInputs& inputs) {
    focus_window(desktop, window);
    activate_by_title(desktop, kActivationTitle);
    pause(100ms);
    click_relative(desktop, window, 0.544, 0.365, kMinWidth, kMinHeight);  // user box
    pause(60ms);
    paste_exact_text(desktop, inputs.officer_user);
    pause(60ms);
    press_key(desktop, keysym::kTab);
    // The password box cannot be clicked: Tab has moved the focus there.
    pause(60ms + 60ms);
    paste_exact_text(desktop, inputs.officer_password, true);
    pause(80ms);
    press_key(desktop, keysym::kTab);
    pause(80ms);
    // The login button cannot be invoked directly: Enter submits the form, exactly once.
    press_key(desktop, keysym::kReturn);

    const auto grace_end = std::chrono::steady_clock::now() + bound(kDashboardGrace);
    for (;;) {
        pause(kDashboardInterval);
        if (!shown_window(desktop, window)) return std::unexpected(std::string(kClosedLogin));
        if (std::chrono::steady_clock::now() > grace_end) break;
    }
    pause(250ms);
    return {};
}

void type_card_number(DriverDesktop& desktop, XWindowId window, const std::string& card) {
    focus_window(desktop, window);
    activate_by_title(desktop, kActivationTitle);
    // The card box cannot be looked up (nor waited for): the click at its place focuses it.
    click_relative(desktop, window, 0.50, 0.28, kMinWidth, kMinHeight);
    pause(30ms);
    paste_exact_text(desktop, card);
    pause(40ms);
    press_key(desktop, keysym::kReturn);
    desktop.windows.sync();
}

}  // namespace

std::expected<void, std::string> drive_fingerprint(DriverDesktop& desktop,
                                                   const DriverInputs& inputs) {
    std::optional<XWindowId> window =
        find_running(kProcessName, [&] { return find_after_window(desktop); });

    // An application already running shows its login form or its dashboard, which only its
    // controls tell apart; they cannot be looked up, so it counts as on its dashboard.
    if (!window) {
        auto started = start_and_wait_for_login(desktop, inputs);
        if (!started) return std::unexpected(started.error());
        window = *started;
        if (auto logged_in = log_in(desktop, *window, inputs); !logged_in) return logged_in;
    }

    if (inputs.card_number.empty()) {
        desktop.windows.minimize_and_lower(*window);
        desktop.windows.sync();
        return {};
    }
    // A window that went away just before the card number is typed ends the drive quietly.
    if (!shown_window(desktop, *window)) return {};
    type_card_number(desktop, *window, inputs.card_number);
    return {};
}

}  // namespace kps::biometric_driver
