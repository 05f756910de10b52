// The warm-up: each enabled biometric application is started and its officer logged in ahead
// of time, then minimised, so that a patient's launch finds it on its dashboard.
#pragma once

#include <string>
#include <vector>

#include "biometric/driver.h"
#include "common/json.h"
#include "config/app_config.h"

namespace kps::biometric {

struct WarmupResult {
    std::vector<std::string> succeeded;  // "Sidik Jari", "FRISTA"
    std::vector<std::string> failed;     // "Sidik Jari: {reason}", "FRISTA: {reason}"
};

// {"succeeded": [...], "failed": [...]}
common::Json warmup_result_json(const WarmupResult& result);

// A list as the warm-up log line shows it: ["Sidik Jari", "FRISTA: …"], each element in double
// quotes with quotes and backslashes escaped, "[]" when empty.
std::string quoted_list(const std::vector<std::string>& items);

// The fingerprint application first, then (for both) a pause of 1.5 s, then FRISTA; each is
// checked (present, then credentials) and driven with an empty card number, waiting for its
// driver. When anything succeeded, a last pause of 1 s. Blocks throughout; never fails.
WarmupResult warmup_biometrics(const config::BiometricConfig& biometric,
                               const DriveLimits& limits = {});

}  // namespace kps::biometric
