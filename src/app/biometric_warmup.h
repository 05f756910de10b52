// The two warm-ups of the biometric applications: the officer's request from the page and
// the background one a few seconds after start-up. Both end by bringing the kiosk window back
// in front, since the applications were just raised over it.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "biometric/warmup.h"
#include "config/app_config.h"
#include "platform/kiosk_window.h"

namespace kps::app {

// The warm-up, then the focus restore on `window`.
biometric::WarmupResult warmup_blocking_task(const config::BiometricConfig& biometric,
                                             platform::KioskWindow& window);

// Body of warmup_biometrics_cmd; run as a task of the runtime (a warm-up holds its thread for
// minutes). A stored configuration without a biometric section warms nothing up. Fails only
// when the warm-up itself faults, with the fault's description.
std::expected<biometric::WarmupResult, std::string> warmup_biometrics_cmd(
    const std::shared_ptr<platform::KioskWindow>& window);

// Body of the start-up warm-up thread: waits 3 s, warms up with its copy of the section,
// logs the result and restores the focus.
void run_startup_warmup_thread(std::shared_ptr<platform::KioskWindow> window,
                               config::BiometricConfig biometric);

// True when the stored configuration asks for the start-up warm-up (a biometric section with
// auto_warmup on and methods other than none).
bool wants_startup_warmup(const config::AppConfig& config);

}  // namespace kps::app
