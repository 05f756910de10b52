#include "app/setup_app.h"

#include "app/window_placement.h"
#include "config/app_config.h"

namespace kps::app {

void setup_app(const platform::ShellHandles& shell) {
    const config::AppConfig config = config::load_app_config();
    if (!shell.window || shell.window->label() != "main") return;
    apply_startup_placement(*shell.window, config.hospital.location);
}

}  // namespace kps::app
