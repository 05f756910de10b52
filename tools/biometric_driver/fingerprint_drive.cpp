// The fingerprint application is found by its process and window title, and judged and
// filled through its own controls (fingerprint_form.h), which a helper of ours lists and
// drives from inside the application's Wine session: the officer's user name and password
// and the card number are set into their boxes by window messages, the login button is
// pressed and Enter given to the card box the same way. No key press and no clipboard carries
// them, and nothing is typed where the controls cannot be seen: the card box is read afresh
// right before the card number goes in and again right before Enter. Of the application's
// windows, the main one is the one showing its controls; a main window that Wine keeps off the
// X screen is found through the same helper and moved back (off_screen_rescue.h).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app_helpers.h"
#include "app_search.h"
#include "drives.h"
#include "fingerprint_form.h"
#include "off_screen_rescue.h"
#include "platform/process_table.h"
#include "timing.h"
#include "windows_controls.h"

namespace kps::biometric_driver {
namespace {

using namespace std::chrono_literals;
using namespace fingerprint;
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
// A login that took the login button away counts as done after this, card box or not.
constexpr milliseconds kLoginGoneGrace = 6000ms;
constexpr milliseconds kCardBoxLimit = 2000ms;
constexpr milliseconds kCardBoxInterval = 60ms;
// Wine's time to take a window back from its minimised state; not scaled.
constexpr milliseconds kRestoreLimit = 2000ms;

constexpr std::string_view kNotFound = "Jendela aplikasi sidik jari tidak ditemukan";
constexpr std::string_view kClosedOpening = "Jendela aplikasi sidik jari tertutup saat dibuka";
constexpr std::string_view kClosedLogin = "Jendela aplikasi sidik jari tertutup saat login";
// Also the drive's end when the application's controls cannot be seen or filled: its form,
// logged in or not, is not there to be filled.
constexpr std::string_view kNoDashboard =
    "Login aplikasi sidik jari tidak berhasil atau dashboard tidak terdeteksi";

std::unexpected<std::string> failure(std::string_view text) {
    return std::unexpected(std::string(text));
}

// The cause behind a failure text, for the staff who read the driver's standard error.
std::unexpected<std::string> failure(std::string_view text, std::string_view cause) {
    std::fprintf(stderr, "kps-biometric-driver: %.*s\n", static_cast<int>(cause.size()),
                 cause.data());
    return failure(text);
}

bool has_title_word(std::string_view title) {
    const std::string lower = lower_ascii(title);
    return std::ranges::any_of(kTitleWords, [&](auto word) { return lower.contains(word); });
}

// The application's main window: shown or minimised, of an "after" process, with one of the
// title words, and minimised or larger than 200 by 150. Of several such windows (a second form
// of the application's own), the first that shows the application's controls; the first of them
// when none does (its controls are judged before anything is entered, so it is not driven).
std::optional<AppWindow> find_after_window(DriverDesktop& desktop, AppHelpers& helpers) {
    std::vector<AppWindow> fitting;
    for (const auto& window : desktop.windows.client_windows_top_first()) {
        if (!window.visible || !window.pid) continue;
        if (platform::program_name_of(*window.pid) != kProcessName) continue;
        if (!has_title_word(window.title)) continue;
        const auto rect = desktop.windows.outer_rect(window.id);
        if (window.iconic || (rect && rect->width > kMinWidth && rect->height > kMinHeight)) {
            fitting.push_back({window.id, *window.pid});
        }
    }
    if (fitting.size() < 2) {
        return fitting.empty() ? std::nullopt : std::optional(fitting.front());
    }
    for (const AppWindow& window : fitting) {
        WindowsControls* helper = helpers.of(window.pid);
        if (helper == nullptr) continue;
        const auto controls = helper->list(static_cast<std::uint32_t>(window.id), kProcessName);
        if (controls && shows_application_controls(*controls)) return window;
    }
    return fitting.front();
}

// The same rule for a window as Windows sees it (the program is checked by the helper).
bool is_after_window(const WinTopLevel& window) {
    return has_title_word(window.title) &&
           (window.iconic || (window.width() > kMinWidth && window.height() > kMinHeight));
}

// FRISTA left for a patient stays above every other window; under it, the fingerprint
// application would take the focus but not the patient's eye. It goes back to the normal
// window order.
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
// True when the window has become the active one.
bool focus_window(DriverDesktop& desktop, XWindowId window) {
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
    return wait_shown(desktop, window, {.active = true});
}

// The application's window with the helper that sees its controls, started for its process
// (or handed over from the search that found the window).
class Application {
  public:
    Application(DriverDesktop& desktop, AppWindow window, std::optional<WindowsControls> helper)
        : desktop_(desktop), window_(window), helper_(std::move(helper)) {}

    const AppWindow& window() const { return window_; }
    bool shown() { return shown_window(desktop_, window_.id).has_value(); }

    std::expected<WinWindow, std::string> controls() {
        if (!helper_) {
            auto opened = WindowsControls::open(window_.pid);
            if (!opened) return std::unexpected(opened.error());
            helper_.emplace(std::move(*opened));
        }
        return helper_->list(static_cast<std::uint32_t>(window_.id), kProcessName);
    }
    WindowsControls& helper() { return *helper_; }

  private:
    DriverDesktop& desktop_;
    AppWindow window_;
    std::optional<WindowsControls> helper_;
};

std::expected<AppWindow, std::string> start_and_wait_for_login(DriverDesktop& desktop,
                                                               const DriverInputs& inputs,
                                                               AppHelpers& helpers,
                                                               OffScreenRescue& rescue,
                                                               std::optional<Application>& app) {
    const auto window = start_and_find(
        inputs.app_path, [&] { return find_after_window(desktop, helpers); },
        [&] { return rescue.look(); });
    if (!window) return failure(kNotFound);
    app.emplace(desktop, *window, helpers.take(window->pid));

    pause(bound(kLoadPause));
    focus_window(desktop, window->id);
    activate_by_title(desktop, kActivationTitle);
    bool closed = false;
    const bool form = poll_until(bound(kLoginFormLimit), kLoginFormInterval, [&] {
        closed = !app->shown();
        if (closed) return true;
        const auto controls = app->controls();
        return controls && login_form_shown(*controls);
    });
    if (closed) return failure(kClosedOpening);
    if (form) pause(400ms);
    return *window;
}

std::expected<void, std::string> log_in(DriverDesktop& desktop, Application& app,
                                        const DriverInputs& inputs) {
    focus_window(desktop, app.window().id);
    activate_by_title(desktop, kActivationTitle);
    pause(100ms);
    const auto form = app.controls();
    if (!form) return failure(kNoDashboard, form.error());
    const WinControl* user = control_named(*form, kUserBox);
    const WinControl* password = control_named(*form, kPasswordBox);
    if (!on_screen(*form, user) || !on_screen(*form, password)) {
        return failure(kNoDashboard,
                       disabled_cause(*form).value_or(
                           "the login form's user and password boxes are not on the screen"));
    }
    // The button is looked up before anything is entered: the login is submitted exactly once.
    const WinControl* found_button = control_named(*form, kLoginButton);
    const std::optional<WinControl> button =
        found_button ? std::optional(*found_button) : std::nullopt;
    const std::uint64_t password_box = password->handle;
    if (auto set = app.helper().set_text(user->handle, inputs.officer_user); !set) {
        return failure(kNoDashboard, set.error());
    }
    pause(60ms);
    if (auto set = app.helper().set_text(password_box, inputs.officer_password); !set) {
        return failure(kNoDashboard, set.error());
    }
    pause(80ms);
    const auto submitted =
        button ? app.helper().click(button->handle) : app.helper().press_enter(password_box);
    if (!submitted) return failure(kNoDashboard, submitted.error());

    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + bound(kDashboardLimit);
    // The cause of a login that never shows the dashboard, when the last look tells one.
    std::optional<std::string> cause;
    for (;;) {
        pause(kDashboardInterval);
        if (!app.shown()) return failure(kClosedLogin);
        // A look that fails is a look that shows nothing yet.
        if (const auto now = app.controls()) {
            const LoginProgress progress = login_progress(*now);
            const bool grace_over =
                std::chrono::steady_clock::now() - start > bound(kLoginGoneGrace);
            if (progress.dashboard_ready ||
                (progress.login_gone && (progress.card_box_present || grace_over))) {
                pause(250ms);
                return {};
            }
            cause = disabled_cause(*now);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return cause ? failure(kNoDashboard, *cause) : failure(kNoDashboard);
        }
    }
}

// Why the window has no card box to take the card number.
std::string card_box_missing(const WinWindow& window) {
    const WinControl* box = control_named(window, kCardBox);
    if (box == nullptr) return "the dashboard's card box is not there";
    if (auto cause = disabled_cause(window)) return *cause;
    return box->enabled ? "the dashboard's card box is not on the screen"
                        : "the dashboard's card box is disabled";
}

// The card box as the application shows it now, read afresh: on the screen, enabled and wider
// than 50, in an enabled window that no modal window of the application is over; `handle`, when
// given, must be that box. A modal window may open at any moment after the dashboard shows, so
// the box found a moment ago proves nothing. Waits up to 2 s for it; the failure's cause line
// names the modal window.
std::expected<WinControl, std::string> card_box_now(
    Application& app, std::optional<std::uint64_t> handle = std::nullopt) {
    std::optional<WinControl> found;
    std::string cause = "the dashboard's card box is not there";
    poll_until(bound(kCardBoxLimit), kCardBoxInterval, [&] {
        const auto now = app.controls();
        if (!now) {
            cause = now.error();
            return false;
        }
        const WinControl* box = usable_card_box(*now);
        if (box != nullptr && (!handle || box->handle == *handle)) {
            found = *box;
            return true;
        }
        cause = box != nullptr ? "the card box that took the card number is no longer on the screen"
                               : card_box_missing(*now);
        return false;
    });
    if (!found) return failure(kNoDashboard, cause);
    return *found;
}

// The dashboard as the application shows it now, read afresh, for a warm-up to leave: waits up
// to 2 s while a modal window of the application is over it.
std::expected<void, std::string> dashboard_now(Application& app) {
    std::string cause = "the dashboard is no longer on the screen";
    const bool shown = poll_until(bound(kCardBoxLimit), kCardBoxInterval, [&] {
        const auto now = app.controls();
        if (!now) {
            cause = now.error();
            return false;
        }
        if (running_form(*now) == Form::Dashboard) return true;
        cause = disabled_cause(*now).value_or("the dashboard is no longer on the screen");
        return false;
    });
    if (!shown) return failure(kNoDashboard, cause);
    return {};
}

std::expected<void, std::string> type_card_number(DriverDesktop& desktop, Application& app,
                                                  const std::string& card) {
    focus_window(desktop, app.window().id);
    activate_by_title(desktop, kActivationTitle);
    // A window that does not become the active one is under a window of the application's own
    // (a modal window takes the activation) or is going: the card number is not entered.
    if (!ensure_active(desktop, app.window())) {
        const auto now = app.controls();
        return failure(kNoDashboard,
                       (now ? disabled_cause(*now) : std::nullopt)
                           .value_or("the application's window did not become the active one"));
    }
    const auto box = card_box_now(app);
    if (!box) return std::unexpected(box.error());
    if (auto set = app.helper().set_text(box->handle, card); !set) {
        return failure(kNoDashboard, set.error());
    }
    pause(40ms);
    if (auto still = card_box_now(app, box->handle); !still) return std::unexpected(still.error());
    if (auto entered = app.helper().press_enter(box->handle); !entered) {
        return failure(kNoDashboard, entered.error());
    }
    return {};
}

}  // namespace

std::expected<void, std::string> drive_fingerprint(DriverDesktop& desktop,
                                                   const DriverInputs& inputs) {
    std::optional<Application> app;
    bool logged_in = false;
    AppHelpers helpers;
    OffScreenRescue rescue(kProcessName, is_after_window, shows_application_controls, kRescueX,
                           kRescueY, helpers);
    const auto running = find_running(
        kProcessName, [&] { return find_after_window(desktop, helpers); },
        [&] { return rescue.look(); });
    if (running.seen_elsewhere && !running.window) {
        return failure(kNotFound,
                       "Windows shows the application's window, but Wine shows no X window for it");
    }
    if (running.window) {
        app.emplace(desktop, *running.window, helpers.take(running.window->pid));
        focus_window(desktop, running.window->id);
        // Wine learns of a window the window manager has just restored a moment later, and
        // until then has its controls off the screen.
        std::expected<WinWindow, std::string> controls;
        poll_until(kRestoreLimit, kCardBoxInterval, [&] {
            controls = app->controls();
            return !controls || running_form(*controls) != Form::Unknown;
        });
        if (!controls) return failure(kNotFound, controls.error());
        switch (running_form(*controls)) {
            case Form::Dashboard:
                logged_in = true;
                break;
            case Form::Login:
                break;
            case Form::Unknown:
                return failure(kNoDashboard,
                               disabled_cause(*controls).value_or(
                                   "none of the application's controls is on the screen"));
        }
    } else {
        auto started = start_and_wait_for_login(desktop, inputs, helpers, rescue, app);
        if (!started) return std::unexpected(started.error());
    }
    if (!logged_in) {
        if (auto done = log_in(desktop, *app, inputs); !done) return done;
    }

    if (inputs.card_number.empty()) {
        if (auto ready = dashboard_now(*app); !ready) return ready;
        desktop.windows.minimize_and_lower(app->window().id);
        desktop.windows.sync();
        return {};
    }
    // A window that went away before the card number is entered: no patient got a form.
    if (!app->shown()) return failure(kNotFound);
    return type_card_number(desktop, *app, inputs.card_number);
}

}  // namespace kps::biometric_driver
