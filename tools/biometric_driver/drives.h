// The two drives: find or start the insurer's application, log the officer in when it shows
// its login form, and type the patient's card number into its dashboard, or, with an empty
// card number (warm-up), minimise it to the bottom of the window order. Each fails with the
// text the kiosk reports.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "desktop_steps.h"
#include "driver_inputs.h"

namespace kps::biometric_driver {

// FRISTA's process name (lower-cased, without ".exe").
inline constexpr std::string_view kFristaProcessName = "frista";

// The fingerprint application (After.exe).
std::expected<void, std::string> drive_fingerprint(DriverDesktop& desktop,
                                                   const DriverInputs& inputs);

// The face-recognition application FRISTA (frista.exe).
std::expected<void, std::string> drive_frista(DriverDesktop& desktop, const DriverInputs& inputs);

}  // namespace kps::biometric_driver
