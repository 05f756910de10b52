// What the fingerprint application's window shows, judged by its controls as the application
// names them (txtUsername, txtPassword, btnLogin on its login form; txtpsnoka, chNoka,
// lblUsername on its dashboard), never by the window's title or size.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "windows_controls.h"

namespace kps::biometric_driver::fingerprint {

inline constexpr std::string_view kUserBox = "txtUsername";
inline constexpr std::string_view kPasswordBox = "txtPassword";
inline constexpr std::string_view kLoginButton = "btnLogin";
inline constexpr std::string_view kCardBox = "txtpsnoka";
inline constexpr std::string_view kCardOption = "chNoka";
inline constexpr std::string_view kUserLabel = "lblUsername";

// Among the controls named `name`, the first that can be used (shown, enabled, on the screen and
// wider than `min_width`): an application may keep a hidden or disabled twin of a box. Else the
// first of that name, whose state tells why none can be used; nullptr when none has the name.
const WinControl* control_named(const WinWindow& window, std::string_view name, int min_width = 0);

// A control is on the screen when it is shown, enabled and not off every screen, and its window
// is enabled: a window under a modal window of the application (a login window, a message box)
// shows nothing that can be used.
bool on_screen(const WinWindow& window, const WinControl* control);

enum class Form { Login, Dashboard, Unknown };

// A running application's form: the dashboard when its card box is on the screen and wider
// than 50; the login form when its login button is on the screen; the dashboard when its card
// option or user label is; otherwise Unknown (none of its controls shows: nothing is typed).
Form running_form(const WinWindow& window);

// The card box when it is on the screen (enabled, in an enabled window) and wider than 50;
// else null. The card number goes into no other.
const WinControl* usable_card_box(const WinWindow& window);

// The login form has come up: its button or its user box is on the screen and wider than 30.
bool login_form_shown(const WinWindow& window);

// One look at the window while a login is waited for. A window under a modal window shows no
// progress at all: neither a dashboard nor a login that is gone.
struct LoginProgress {
    // The dashboard shows: its card option, its user label, or its card box (wider than 50) is
    // on the screen.
    bool dashboard_ready = false;
    // The login button is gone: none of that name is shown, on the screen and wider than 10. A
    // button the application disables while it checks a login is still there.
    bool login_gone = false;
    bool card_box_present = false;
};
LoginProgress login_progress(const WinWindow& window);

// The window shows the application's own controls (its login form or its dashboard), usable or
// not: one of the names above is on a shown control. Of several windows of the application that
// fit its title and size, this is the main one; a window without them is never driven.
bool shows_application_controls(const WinWindow& window);

// The cause to give when `window` is disabled under a modal window of the application, naming
// that window by its title; none for an enabled window.
std::optional<std::string> disabled_cause(const WinWindow& window);

}  // namespace kps::biometric_driver::fingerprint
