// The insurer's two biometric applications as the kiosk knows them: their names, the word
// that selects each, and where each is installed by default.
#pragma once

#include <span>
#include <string_view>

namespace kps::biometric {

enum class BiometricApp { Fingerprint, Frista };

// "fingerprint" or "frista": the `jenis` of a launch and the driver's argument.
std::string_view app_word(BiometricApp app);

// "Sidik Jari" or "FRISTA", as warm-up results name them.
std::string_view display_name(BiometricApp app);

// Windows installation paths, tried in this order when the configured path is empty or
// absent from disk.
std::span<const std::string_view> default_app_paths(BiometricApp app);

}  // namespace kps::biometric
