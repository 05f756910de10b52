// The setup step the shell runs once, on the main thread, after the window "main" exists and
// before the page is served: places the window for the stored `location` and, when the
// configuration asks for it, starts the background biometric warm-up.
#pragma once

#include "platform/webview_app.h"

namespace kps::app {

void setup_app(const platform::ShellHandles& shell);

}  // namespace kps::app
