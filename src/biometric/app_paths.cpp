#include "biometric/app_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "common/unicode_trim.h"

namespace kps::biometric {
namespace {

bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::filesystem::path home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

std::filesystem::path wine_prefix() {
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) return prefix;
    return home_folder() / ".wine";
}

bool exists_on_disk(std::string_view path) {
    if (path.empty()) return false;
    std::error_code error;
    return std::filesystem::exists(host_path(path), error);
}

}  // namespace

std::filesystem::path host_path(std::string_view path) {
    if (path.size() < 2 || !is_ascii_letter(path[0]) || path[1] != ':') {
        return std::filesystem::path(path);
    }
    std::string rest(path.substr(2));
    for (char& c : rest) {
        if (c == '\\') c = '/';
    }
    const size_t start = rest.find_first_not_of('/');
    rest = start == std::string::npos ? std::string() : rest.substr(start);
    // Wine names its drive links in lower case ("c:").
    const char drive = static_cast<char>(path[0] | 0x20);
    return wine_prefix() / "dosdevices" / (std::string(1, drive) + ":") / rest;
}

bool app_present(BiometricApp app, std::string_view configured) {
    if (exists_on_disk(common::trim_unicode(configured))) return true;
    for (std::string_view path : default_app_paths(app)) {
        if (exists_on_disk(path)) return true;
    }
    return false;
}

bool frista_app_present(std::string_view configured) {
    return app_present(BiometricApp::Frista, configured);
}

bool fingerprint_app_present(std::string_view configured) {
    return app_present(BiometricApp::Fingerprint, configured);
}

std::filesystem::path resolve_app_path(BiometricApp app, std::string_view configured) {
    const std::string_view trimmed = common::trim_unicode(configured);
    if (exists_on_disk(trimmed)) return host_path(trimmed);
    for (std::string_view path : default_app_paths(app)) {
        if (exists_on_disk(path)) return host_path(path);
    }
    if (!trimmed.empty()) return host_path(trimmed);
    return host_path(default_app_paths(app).front());
}

}  // namespace kps::biometric
