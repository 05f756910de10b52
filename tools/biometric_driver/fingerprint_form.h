// What the fingerprint application's window shows, judged by its controls as the application
// names them (txtUsername, txtPassword, btnLogin on its login form; txtpsnoka, chNoka,
// lblUsername on its dashboard), never by the window's title or size.
#pragma once

#include <string_view>

#include "windows_controls.h"

namespace kps::biometric_driver::fingerprint {

inline constexpr std::string_view kUserBox = "txtUsername";
inline constexpr std::string_view kPasswordBox = "txtPassword";
inline constexpr std::string_view kLoginButton = "btnLogin";
inline constexpr std::string_view kCardBox = "txtpsnoka";
inline constexpr std::string_view kCardOption = "chNoka";
inline constexpr std::string_view kUserLabel = "lblUsername";

enum class Form { Login, Dashboard, Unknown };

// A running application's form: the dashboard when its card box is on the screen and wider
// than 50; the login form when its login button is on the screen; the dashboard when its card
// option or user label is; otherwise Unknown (none of its controls shows: nothing is typed).
Form running_form(const WinWindow& window);

// The card box when it is on the screen and wider than 50 (and enabled, when asked); else null.
const WinControl* usable_card_box(const WinWindow& window, bool enabled_only);

// The login form has come up: its button or its user box is wider than 30.
bool login_form_shown(const WinWindow& window);

// One look at the window while a login is waited for.
struct LoginProgress {
    // The dashboard shows: its card option, its user label, or its card box (wider than 50) is
    // on the screen.
    bool dashboard_ready = false;
    // The login button is gone: absent, off the screen, or at most 10 wide.
    bool login_gone = false;
    bool card_box_present = false;
};
LoginProgress login_progress(const WinWindow& window);

}  // namespace kps::biometric_driver::fingerprint
