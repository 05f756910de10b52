// What the settings screen's biometric settings still lack before a launch can work.
#pragma once

#include <string>
#include <vector>

#include "config/app_config.h"

namespace kps::biometric {

// Body of check_biometric_readiness_cmd, over the settings being edited (not the stored
// ones): in this order "Aplikasi Sidik Jari tidak ditemukan.", "Aplikasi FRISTA tidak
// ditemukan.", "Kredensial biometrik belum lengkap."; empty when ready, always empty for
// methods none. Touches only the file system.
std::vector<std::string> check_biometric_readiness_cmd(const config::BiometricConfig& biometric);

}  // namespace kps::biometric
