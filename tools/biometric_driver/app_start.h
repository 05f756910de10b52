// Starting the biometric application: in its own folder, in a session of its own, with its
// standard streams on /dev/null and an environment without any BIOMETRIC_* variable.
#pragma once

#include <expected>
#include <string>
#include <vector>

namespace kps::biometric_driver {

// The command that runs `path`: a Windows program (a file that begins with "MZ") runs under
// Wine whatever its mode bits; any other executable file runs directly whatever its name; any
// other "*.exe" (letter case aside) runs under Wine; anything else is tried directly.
std::vector<std::string> app_command(const std::string& path);

// Starts the application without waiting for it. Working folder: the folder of `path`, or
// this process's own when that folder does not exist (the Windows default folder has no
// fixed place here: the launcher resolves paths into the Wine prefix). Fails with the
// system's description when it cannot be started.
std::expected<void, std::string> start_app(const std::string& path);

}  // namespace kps::biometric_driver
