#include "biometric/readiness.h"

#include "biometric/app_paths.h"
#include "biometric/launch.h"

namespace kps::biometric {

std::vector<std::string> check_biometric_readiness_cmd(const config::BiometricConfig& biometric) {
    std::vector<std::string> problems;
    if (biometric.methods == config::BiometricMethods::None) return problems;
    if (method_enabled(biometric.methods, BiometricApp::Fingerprint) &&
        !fingerprint_app_present(biometric.url_aplikasi_fingerprint)) {
        problems.emplace_back("Aplikasi Sidik Jari tidak ditemukan.");
    }
    if (method_enabled(biometric.methods, BiometricApp::Frista) &&
        !frista_app_present(biometric.url_aplikasi_frista)) {
        problems.emplace_back("Aplikasi FRISTA tidak ditemukan.");
    }
    if (credentials_blank(biometric)) problems.emplace_back("Kredensial biometrik belum lengkap.");
    return problems;
}

}  // namespace kps::biometric
