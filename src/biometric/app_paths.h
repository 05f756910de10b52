// Finding a biometric application on disk. The applications are Windows programs run under
// Wine: a path with a drive letter ("C:\frista\frista.exe") names a file inside the Wine
// prefix ($WINEPREFIX, else ~/.wine) under dosdevices/; any other path is taken as given.
#pragma once

#include <filesystem>
#include <string_view>

#include "biometric/biometric_app.h"

namespace kps::biometric {

// Where `path` lies on this computer: "C:\a\b.exe" becomes <prefix>/dosdevices/c:/a/b.exe.
std::filesystem::path host_path(std::string_view path);

// True when the configured path (trimmed) exists, else when a default path exists.
bool app_present(BiometricApp app, std::string_view configured);
bool frista_app_present(std::string_view configured);
bool fingerprint_app_present(std::string_view configured);

// The executable a launch hands to the driver: the configured path (trimmed) when it exists;
// else the first default that exists; else the configured path when it is not blank; else the
// first default. Always a path, even one that does not exist.
std::filesystem::path resolve_app_path(BiometricApp app, std::string_view configured);

}  // namespace kps::biometric
