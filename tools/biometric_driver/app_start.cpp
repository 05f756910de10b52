#include "app_start.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/program_run.h"

extern char** environ;

namespace kps::biometric_driver {
namespace {

namespace fs = std::filesystem;

bool ends_with_exe(std::string_view path) {
    if (path.size() < 4) return false;
    std::string tail(path.substr(path.size() - 4));
    std::ranges::transform(tail, tail.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".exe";
}

// A Windows program: its file begins with the PE format's "MZ" signature. Its mode bits say
// nothing (every file on a FAT or NTFS stick is executable).
bool windows_program(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char signature[2] = {};
    return file.read(signature, 2) && signature[0] == 'M' && signature[1] == 'Z';
}

std::vector<std::string> environment_without_biometric() {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!std::string_view(*entry).starts_with("BIOMETRIC_")) env.emplace_back(*entry);
    }
    return env;
}

}  // namespace

std::vector<std::string> app_command(const std::string& path) {
    if (windows_program(path)) return {"wine", path};
    std::error_code error;
    const bool executable_file =
        fs::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
    if (!executable_file && ends_with_exe(path)) return {"wine", path};
    // A bare name would be looked up in PATH; the application is always named by its path.
    if (path.find('/') == std::string::npos) return {"./" + path};
    return {path};
}

std::expected<void, std::string> start_app(const std::string& path) {
    std::error_code error;
    const fs::path folder = fs::path(path).parent_path();
    const bool folder_exists = !folder.empty() && fs::is_directory(folder, error);
    std::string program = path;
    if (folder_exists && !fs::path(path).is_absolute()) {
        // The program is started inside its folder, where a relative path no longer holds.
        program = fs::absolute(path, error).string();
    }
    auto started = platform::run_program(app_command(program), std::chrono::milliseconds(0),
                                         {.working_dir = folder_exists ? folder.string() : "",
                                          .environment = environment_without_biometric(),
                                          .own_session = true});
    if (!started) return std::unexpected(started.error());
    return {};
}

}  // namespace kps::biometric_driver
