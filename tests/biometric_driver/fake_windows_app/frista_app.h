// FRISTA's part: the login window "Login FRISTA" (600x400; user box, password box and login
// button laid out by fractions of its inside, where the driver's relative clicks land), which a
// good login replaces by the dashboard "FRISTA - Pengenalan Wajah" (900x500, one box across
// the middle); a refused login shows the owned warning "Peringatan". Recorded: "text <name>
// <text>" on each change of a login box, "login user=<u> password=<p> ok|rejected",
// "dashboard", "card <text>" on each change of the dashboard's box, "popup closed".
#pragma once

#include "fake_options.h"

namespace kps::fake_win {

void start_frista(const FakeOptions& options);

}  // namespace kps::fake_win
