#include "fingerprint_form.h"

#include <algorithm>
#include <array>

namespace kps::biometric_driver::fingerprint {
namespace {

bool shown(const WinControl* control) {
    return control != nullptr && control->visible && !control->offscreen;
}

bool usable(const WinControl& control, int min_width) {
    return shown(&control) && control.enabled && control.width() > min_width;
}

}  // namespace

const WinControl* control_named(const WinWindow& window, std::string_view name, int min_width) {
    const WinControl* first = nullptr;
    for (const WinControl& control : window.controls) {
        if (control.name != name) continue;
        if (usable(control, min_width)) return &control;
        if (first == nullptr) first = &control;
    }
    return first;
}

bool on_screen(const WinWindow& window, const WinControl* control) {
    return window.enabled && shown(control) && control->enabled;
}

const WinControl* usable_card_box(const WinWindow& window) {
    const WinControl* box = control_named(window, kCardBox, 50);
    return on_screen(window, box) && box->width() > 50 ? box : nullptr;
}

Form running_form(const WinWindow& window) {
    if (usable_card_box(window) != nullptr) return Form::Dashboard;
    if (on_screen(window, control_named(window, kLoginButton))) return Form::Login;
    if (on_screen(window, control_named(window, kCardOption)) ||
        on_screen(window, control_named(window, kUserLabel))) {
        return Form::Dashboard;
    }
    return Form::Unknown;
}

bool login_form_shown(const WinWindow& window) {
    const auto shown_wider_than_30 = [&](std::string_view name) {
        const WinControl* control = control_named(window, name, 30);
        return on_screen(window, control) && control->width() > 30;
    };
    return shown_wider_than_30(kLoginButton) || shown_wider_than_30(kUserBox);
}

LoginProgress login_progress(const WinWindow& window) {
    if (!window.enabled) return {};
    const bool button_shown = std::ranges::any_of(window.controls, [](const WinControl& control) {
        return control.name == kLoginButton && shown(&control) && control.width() > 10;
    });
    return {
        .dashboard_ready = on_screen(window, control_named(window, kCardOption)) ||
                           usable_card_box(window) != nullptr ||
                           on_screen(window, control_named(window, kUserLabel)),
        .login_gone = !button_shown,
        .card_box_present = control_named(window, kCardBox) != nullptr,
    };
}

bool shows_application_controls(const WinWindow& window) {
    static constexpr std::array kNames = {kUserBox, kPasswordBox, kLoginButton,
                                          kCardBox, kCardOption,  kUserLabel};
    return std::ranges::any_of(window.controls, [](const WinControl& control) {
        return control.visible && std::ranges::find(kNames, control.name) != kNames.end();
    });
}

std::optional<std::string> disabled_cause(const WinWindow& window) {
    if (window.enabled) return std::nullopt;
    if (window.over.empty()) {
        return "the application's window is disabled under a window of its own";
    }
    return "the application's window is disabled under its window \"" + window.over + "\"";
}

}  // namespace kps::biometric_driver::fingerprint
