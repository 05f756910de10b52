#include "fingerprint_form.h"

namespace kps::biometric_driver::fingerprint {
namespace {

bool shown(const WinControl* control) {
    return control != nullptr && control->visible && !control->offscreen;
}

}  // namespace

bool on_screen(const WinWindow& window, const WinControl* control) {
    return window.enabled && shown(control) && control->enabled;
}

const WinControl* usable_card_box(const WinWindow& window) {
    const WinControl* box = window.named(kCardBox);
    return on_screen(window, box) && box->width() > 50 ? box : nullptr;
}

Form running_form(const WinWindow& window) {
    if (usable_card_box(window) != nullptr) return Form::Dashboard;
    if (on_screen(window, window.named(kLoginButton))) return Form::Login;
    if (on_screen(window, window.named(kCardOption)) ||
        on_screen(window, window.named(kUserLabel))) {
        return Form::Dashboard;
    }
    return Form::Unknown;
}

bool login_form_shown(const WinWindow& window) {
    const WinControl* button = window.named(kLoginButton);
    const WinControl* user = window.named(kUserBox);
    return (on_screen(window, button) && button->width() > 30) ||
           (on_screen(window, user) && user->width() > 30);
}

LoginProgress login_progress(const WinWindow& window) {
    if (!window.enabled) return {};
    const WinControl* button = window.named(kLoginButton);
    return {
        .dashboard_ready = on_screen(window, window.named(kCardOption)) ||
                           usable_card_box(window) != nullptr ||
                           on_screen(window, window.named(kUserLabel)),
        .login_gone = !shown(button) || button->width() <= 10,
        .card_box_present = window.named(kCardBox) != nullptr,
    };
}

std::optional<std::string> disabled_cause(const WinWindow& window) {
    if (window.enabled) return std::nullopt;
    if (window.over.empty()) {
        return "the application's window is disabled under a window of its own";
    }
    return "the application's window is disabled under its window \"" + window.over + "\"";
}

}  // namespace kps::biometric_driver::fingerprint
