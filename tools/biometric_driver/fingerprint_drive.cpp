// The fingerprint application is found by its process and window title. Its controls are
// known to the desktop by UI Automation identifiers (txtUsername, txtPassword, btnLogin,
// txtpsnoka, chNoka, lblUsername), which a program running under Wine does not expose to X11:
// every look-up of them takes its "not found" branch here, as the drive was laid out to do
// (relative clicks, Tab and Enter, the full wait for the card box). The login form and the
// dashboard are told apart by the window: the login form gives way to the dashboard in the same
// window, which then has another title or size.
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
constexpr milliseconds kDashboardLimit = 20000ms;
constexpr milliseconds kDashboardInterval = 200ms;
// The card box cannot be looked up, so its whole wait is given to the dashboard to come up.
constexpr milliseconds kCardBoxLimit = 2000ms;

// The window note of the login form's look (form_of).
constexpr std::string_view kLoginFormNote = "_KPS_LOGIN_FORM";

constexpr std::string_view kNotFound = "Jendela aplikasi sidik jari tidak ditemukan";
constexpr std::string_view kClosedOpening = "Jendela aplikasi sidik jari tertutup saat dibuka";
constexpr std::string_view kClosedLogin = "Jendela aplikasi sidik jari tertutup saat login";
// Also the drive's end when the application's window cannot be made the active one for a text
// or a key: its form, logged in or not, is not there to be filled.
constexpr std::string_view kNoDashboard =
    "Login aplikasi sidik jari tidak berhasil atau dashboard tidak terdeteksi";

// The application's main window: shown or minimised, of an "after" process, with one of the
// title words, and minimised or larger than 200 by 150.
std::optional<AppWindow> find_after_window(DriverDesktop& desktop) {
    for (const auto& window : desktop.windows.client_windows_top_first()) {
        if (!window.visible || !window.pid) continue;
        if (platform::program_name_of(*window.pid) != kProcessName) {
            continue;
        }
        const std::string title = lower_ascii(window.title);
        if (std::ranges::none_of(kTitleWords, [&](auto word) { return title.contains(word); })) {
            continue;
        }
        const AppWindow found{window.id, *window.pid};
        if (window.iconic) return found;
        const auto rect = desktop.windows.outer_rect(window.id);
        if (rect && rect->width > kMinWidth && rect->height > kMinHeight) return found;
    }
    return std::nullopt;
}

// FRISTA left for a patient stays above every other window; under it, the fingerprint
// application would take the focus but not the keyboard's place on the screen. It goes back
// to the normal window order.
void lower_frista(DriverDesktop& desktop) {
    for (const auto& window : desktop.windows.client_windows()) {
        if (window.keep_above && window.pid &&
            platform::program_name_of(*window.pid) == kFristaProcessName) {
            desktop.windows.set_keep_above(window.id, false);
        }
    }
}

// Restores, moves back into sight when off-screen, and raises the window over a full-screen
// kiosk once, leaving it in the normal window order; each step waits for the window manager.
// (The desktop's foreground lock, lifted on Windows with an Alt press, has no X11
// counterpart: the window manager takes activation requests marked as a pager's.)
void focus_window(DriverDesktop& desktop, XWindowId window) {
    const auto shown = shown_window(desktop, window);
    desktop.windows.restore(window);
    if (shown && shown->iconic) pause(60ms);
    wait_shown(desktop, window);
    const auto rect = desktop.windows.outer_rect(window);
    if (rect &&
        (rect->x < 0 || rect->x > kVisibleRight || rect->y < 0 || rect->y > kVisibleBottom)) {
        desktop.windows.set_keep_above(window, true);
        desktop.windows.move_resize(window, kRescueX, kRescueY, std::nullopt);
        wait_shown(desktop, window, {.place = platform::WindowRect{kRescueX, kRescueY, 0, 0}});
    }
    lower_frista(desktop);
    desktop.windows.bring_to_front(window);
    wait_shown(desktop, window, {.active = true});
}

std::expected<AppWindow, std::string> start_and_wait_for_login(DriverDesktop& desktop,
                                                               const DriverInputs& inputs) {
    const auto window = start_and_find(inputs.app_path, [&] { return find_after_window(desktop); });
    if (!window) return std::unexpected(std::string(kNotFound));

    pause(bound(kLoadPause));
    focus_window(desktop, window->id);
    activate_by_title(desktop, kActivationTitle);
    // The login form's controls cannot be looked up; the wait only watches the window.
    bool closed = false;
    poll_until(bound(kLoginFormLimit), kLoginFormInterval, [&] {
        closed = !shown_window(desktop, window->id);
        return closed;
    });
    if (closed) return std::unexpected(std::string(kClosedOpening));
    return *window;
}

// What tells the login form from the dashboard in the same window.
struct WindowLook {
    std::string title;
    int width = 0;
    int height = 0;
    bool operator==(const WindowLook&) const = default;
};

std::optional<WindowLook> look_of(DriverDesktop& desktop, XWindowId window) {
    const auto shown = shown_window(desktop, window);
    const auto rect = desktop.windows.outer_rect(window);
    if (!shown || !rect) return std::nullopt;
    return WindowLook{shown->title, rect->width, rect->height};
}

// The login form's look as a note on the window: "<width>x<height> <title>".
std::string note_of(const WindowLook& look) {
    return std::to_string(look.width) + "x" + std::to_string(look.height) + " " + look.title;
}

// What a running application's window shows. Its controls cannot be looked up, so the driver
// leaves a note of the login form's look on the window when it logs in; a window that still
// looks so shows its login form (a login refused before), any other look its dashboard.
// Without the note (a window the driver has not logged in) it cannot be told.
enum class Form { Login, Dashboard, Unknown };

Form form_of(DriverDesktop& desktop, XWindowId window) {
    const auto note = desktop.windows.text_property(window, kLoginFormNote);
    const auto now = look_of(desktop, window);
    if (!note || !now) return Form::Unknown;
    return *note == note_of(*now) ? Form::Login : Form::Dashboard;
}

std::expected<void, std::string> log_in(DriverDesktop& desktop, const AppWindow& app,
                                        const DriverInputs& inputs) {
    const auto failed = [] { return std::unexpected(std::string(kNoDashboard)); };
    focus_window(desktop, app.id);
    activate_by_title(desktop, kActivationTitle);
    pause(100ms);
    const std::optional<WindowLook> login_form = look_of(desktop, app.id);
    if (login_form) desktop.windows.set_text_property(app.id, kLoginFormNote, note_of(*login_form));
    if (!click_relative(desktop, app.id, 0.544, 0.365, kMinWidth, kMinHeight)) {  // user box
        return failed();
    }
    pause(60ms);
    if (!paste_exact_text(desktop, app, inputs.officer_user)) return failed();
    pause(60ms);
    if (!press_key(desktop, app, keysym::kTab)) return failed();
    // The password box cannot be clicked: Tab has moved the focus there.
    pause(60ms + 60ms);
    if (!paste_exact_text(desktop, app, inputs.officer_password, true)) return failed();
    pause(80ms);
    if (!press_key(desktop, app, keysym::kTab)) return failed();
    pause(80ms);
    // The login button cannot be invoked directly: Enter submits the form, exactly once.
    if (!press_key(desktop, app, keysym::kReturn)) return failed();

    // A login the application refused leaves its form in place: same title, same size.
    const auto deadline = std::chrono::steady_clock::now() + bound(kDashboardLimit);
    for (;;) {
        pause(kDashboardInterval);
        const auto now = look_of(desktop, app.id);
        if (!now) return std::unexpected(std::string(kClosedLogin));
        if (now != login_form) break;
        if (std::chrono::steady_clock::now() > deadline) return failed();
    }
    pause(250ms);
    return {};
}

std::expected<void, std::string> type_card_number(DriverDesktop& desktop, const AppWindow& app,
                                                  const std::string& card) {
    focus_window(desktop, app.id);
    activate_by_title(desktop, kActivationTitle);
    pause(bound(kCardBoxLimit));
    if (!click_relative(desktop, app.id, 0.50, 0.28, kMinWidth, kMinHeight)) {  // card box
        return std::unexpected(std::string(kNoDashboard));
    }
    pause(30ms);
    if (!paste_exact_text(desktop, app, card)) return std::unexpected(std::string(kNoDashboard));
    pause(40ms);
    if (!press_key(desktop, app, keysym::kReturn)) {
        return std::unexpected(std::string(kNoDashboard));
    }
    desktop.windows.sync();
    return {};
}

}  // namespace

std::expected<void, std::string> drive_fingerprint(DriverDesktop& desktop,
                                                   const DriverInputs& inputs) {
    std::optional<AppWindow> window =
        find_running(kProcessName, [&] { return find_after_window(desktop); });
    if (window) {
        focus_window(desktop, window->id);
        const Form form = form_of(desktop, window->id);
        if (form == Form::Login) {
            if (auto logged_in = log_in(desktop, *window, inputs); !logged_in) return logged_in;
        } else if (form == Form::Unknown) {
            // A card number must never go into a login box: an application whose form cannot
            // be told is ended and started afresh, like a hung one, and logged in.
            platform::kill_processes_named(kProcessName);
            pause(kAfterKill);
            window.reset();
        }
    }
    if (!window) {
        auto started = start_and_wait_for_login(desktop, inputs);
        if (!started) return std::unexpected(started.error());
        window = *started;
        if (auto logged_in = log_in(desktop, *window, inputs); !logged_in) return logged_in;
    }

    if (inputs.card_number.empty()) {
        desktop.windows.minimize_and_lower(window->id);
        desktop.windows.sync();
        return {};
    }
    // A window that went away before the card number is typed: no patient got a form.
    if (!shown_window(desktop, window->id)) return std::unexpected(std::string(kNotFound));
    return type_card_number(desktop, *window, inputs.card_number);
}

}  // namespace kps::biometric_driver
