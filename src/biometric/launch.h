// Bringing up a biometric application for a patient (the page's launch commands) or ahead of
// time (the warm-up): the checks before a launch and the drive itself.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "biometric/driver.h"
#include "config/app_config.h"

namespace kps::biometric {

// Drives the application with `card_number` (trimmed; empty is the warm-up form, anything else
// must be 13 digits or is refused with kCardNumberRefusal before anything starts). With `wait`
// the call returns when the driver has ended, with its outcome; without, it returns once the
// driver has started, and a detached thread waits for it (with the same bound) and reaps it.
// Fails when another drive keeps the turn, or the driver cannot be started.
std::expected<void, std::string> launch_fingerprint_app(std::string_view card_number,
                                                        const config::BiometricConfig& biometric,
                                                        bool wait, const DriveLimits& limits = {});
std::expected<void, std::string> launch_frista_app(std::string_view card_number,
                                                   const config::BiometricConfig& biometric,
                                                   bool wait, const DriveLimits& limits = {});

// The checks of a patient launch in their order (a card number of 13 digits once trimmed, so
// that a blank one never becomes a warm-up; method enabled; credentials; application present),
// then the launch without waiting.
std::expected<void, std::string> launch_biometric_method(std::string_view jenis,
                                                         std::string_view card_number,
                                                         const config::BiometricConfig& biometric,
                                                         const DriveLimits& limits = {});

// Body of launch_biometric_cmd and launch_frista_cmd: logs the request, loads the stored
// configuration and launches.
std::expected<void, std::string> launch_biometric_cmd(std::string_view jenis,
                                                      std::string_view no_kartu);

// The configured executable path of `app`, as stored.
std::string_view configured_path(BiometricApp app, const config::BiometricConfig& biometric);

// True when `methods` enables `app`.
bool method_enabled(config::BiometricMethods methods, BiometricApp app);

// True when the officer's user name or password is blank after trimming.
bool credentials_blank(const config::BiometricConfig& biometric);

}  // namespace kps::biometric
