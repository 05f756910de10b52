// The fingerprint application's part: one window, "Aplikasi Verifikasi dan Registrasi Sidik
// Jari", showing the login form (txtUsername, txtPassword, btnLogin) and, after a good login,
// the dashboard (lblUsername, txtpsnoka, chNoka) in the same window, which grows from 800x600
// to 1000x700 then. Recorded: "text <name> <text>" on each change of a box (with state_note),
// "press btnLogin", "login user=<u> password=<p> ok|rejected", "dashboard", "modal <title>" when
// a modal window opens over the dashboard (its boxes and button are named as the login form's),
// and "moved <title>" when its second window, if asked for, is moved.
#pragma once

#include "fake_options.h"

namespace kps::fake_win {

void start_fingerprint(const FakeOptions& options);

}  // namespace kps::fake_win
