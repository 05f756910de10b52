#include "biometric/biometric_app.h"

#include <array>

namespace kps::biometric {
namespace {

constexpr std::array<std::string_view, 2> kFingerprintPaths = {
    "C:\\Program Files (x86)\\BPJS Kesehatan\\Aplikasi Sidik Jari BPJS Kesehatan\\After.exe",
    "C:\\Program Files (x86)\\Aplikasi Sidik Jari BPJS Kesehatan\\After.exe",
};
constexpr std::array<std::string_view, 1> kFristaPaths = {"C:\\frista\\frista.exe"};

}  // namespace

std::string_view app_word(BiometricApp app) {
    return app == BiometricApp::Frista ? "frista" : "fingerprint";
}

std::string_view display_name(BiometricApp app) {
    return app == BiometricApp::Frista ? "FRISTA" : "Sidik Jari";
}

std::span<const std::string_view> default_app_paths(BiometricApp app) {
    if (app == BiometricApp::Frista) return kFristaPaths;
    return kFingerprintPaths;
}

}  // namespace kps::biometric
