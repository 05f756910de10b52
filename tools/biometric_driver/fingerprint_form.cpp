#include "fingerprint_form.h"

namespace kps::biometric_driver::fingerprint {
namespace {

bool on_screen(const WinControl* control) {
    return control != nullptr && !control->offscreen;
}

}  // namespace

const WinControl* usable_card_box(const WinWindow& window, bool enabled_only) {
    const WinControl* box = window.named(kCardBox);
    if (!on_screen(box) || box->width() <= 50 || (enabled_only && !box->enabled)) return nullptr;
    return box;
}

Form running_form(const WinWindow& window) {
    if (usable_card_box(window, false) != nullptr) return Form::Dashboard;
    if (on_screen(window.named(kLoginButton))) return Form::Login;
    if (on_screen(window.named(kCardOption)) || on_screen(window.named(kUserLabel))) {
        return Form::Dashboard;
    }
    return Form::Unknown;
}

bool login_form_shown(const WinWindow& window) {
    const WinControl* button = window.named(kLoginButton);
    const WinControl* user = window.named(kUserBox);
    return (button != nullptr && button->width() > 30) || (user != nullptr && user->width() > 30);
}

LoginProgress login_progress(const WinWindow& window) {
    const WinControl* button = window.named(kLoginButton);
    return {
        .dashboard_ready = on_screen(window.named(kCardOption)) ||
                           usable_card_box(window, false) != nullptr ||
                           on_screen(window.named(kUserLabel)),
        .login_gone = !on_screen(button) || button->width() <= 10,
        .card_box_present = window.named(kCardBox) != nullptr,
    };
}

}  // namespace kps::biometric_driver::fingerprint
