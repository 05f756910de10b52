#include "app/setup_app.h"

#include <cstdlib>

#include "app/biometric_warmup.h"
#include "app/window_placement.h"
#include "checkin/sep_journal_replay.h"
#include "common/detached.h"
#include "config/app_config.h"

namespace kps::app {

void setup_app(const platform::ShellHandles& shell) {
    const config::AppConfig config = config::load_app_config();
    if (!shell.window || shell.window->label() != "main") return;
    apply_startup_placement(*shell.window, config.hospital.location);
    // SEPs whose record the database did not take before the kiosk stopped are written now.
    common::start_detached([] { checkin::replay_sep_journal_at_startup(); });
    if (!wants_startup_warmup(config)) return;
    const bool started =
        common::start_detached([window = shell.window, biometric = *config.biometric] {
            run_startup_warmup_thread(window, biometric);
        });
    // A kiosk that was told to warm up and cannot is not started half-way: the failure
    // ("failed to spawn thread" and the reason) is already on standard error.
    if (!started) std::_Exit(101);
}

}  // namespace kps::app
