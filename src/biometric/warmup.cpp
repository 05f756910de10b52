#include "biometric/warmup.h"

#include <fmt/format.h>

#include <thread>

#include "biometric/app_paths.h"
#include "biometric/launch.h"

namespace kps::biometric {
namespace {

using namespace std::chrono_literals;

// The pause between the two applications and the one after a warm-up that started anything.
constexpr auto kBetweenApps = 1500ms;
constexpr auto kAfterSuccess = 1s;

void warm_up(BiometricApp app, const config::BiometricConfig& biometric, const DriveLimits& limits,
             WarmupResult& result) {
    std::expected<void, std::string> outcome;
    if (!app_present(app, configured_path(app, biometric))) {
        outcome = std::unexpected(std::string("aplikasi tidak ditemukan"));
    } else if (credentials_blank(biometric)) {
        outcome = std::unexpected(std::string("kredensial belum diisi"));
    } else if (app == BiometricApp::Frista) {
        outcome = launch_frista_app("", biometric, true, limits);
    } else {
        outcome = launch_fingerprint_app("", biometric, true, limits);
    }
    if (outcome) {
        result.succeeded.emplace_back(display_name(app));
    } else {
        result.failed.push_back(fmt::format("{}: {}", display_name(app), outcome.error()));
    }
}

}  // namespace

common::Json warmup_result_json(const WarmupResult& result) {
    common::Json json = common::Json::object();
    json["succeeded"] = result.succeeded;
    json["failed"] = result.failed;
    return json;
}

std::string quoted_list(const std::vector<std::string>& items) {
    std::string text = "[";
    for (const std::string& item : items) {
        if (text.size() > 1) text += ", ";
        text += '"';
        for (char c : item) {
            if (c == '"' || c == '\\') text += '\\';
            text += c;
        }
        text += '"';
    }
    return text + "]";
}

WarmupResult warmup_biometrics(const config::BiometricConfig& biometric,
                               const DriveLimits& limits) {
    WarmupResult result;
    const config::BiometricMethods methods = biometric.methods;
    if (method_enabled(methods, BiometricApp::Fingerprint)) {
        warm_up(BiometricApp::Fingerprint, biometric, limits, result);
    }
    if (methods == config::BiometricMethods::Both) std::this_thread::sleep_for(kBetweenApps);
    if (method_enabled(methods, BiometricApp::Frista)) {
        warm_up(BiometricApp::Frista, biometric, limits, result);
    }
    if (!result.succeeded.empty()) std::this_thread::sleep_for(kAfterSuccess);
    return result;
}

}  // namespace kps::biometric
