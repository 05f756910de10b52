#include "platform/documents_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace kps::platform {
namespace {

namespace fs = std::filesystem;

fs::path home_folder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* account = getpwuid(getuid());
        account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/') {
        return account->pw_dir;
    }
    return "/";
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs file: a shell assignment whose quoted
// value is "$HOME/…" or an absolute path.
std::optional<fs::path> documents_entry(const fs::path& file, const fs::path& home) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        constexpr std::string_view key = "XDG_DOCUMENTS_DIR=\"";
        if (!line.starts_with(key)) continue;
        const auto end = line.rfind('"');
        if (end <= key.size()) return std::nullopt;
        std::string value = line.substr(key.size(), end - key.size());
        if (value.starts_with("$HOME")) return home / fs::path(value.substr(5)).relative_path();
        if (value.starts_with('/')) return fs::path(value);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

fs::path documents_folder() {
    const fs::path home = home_folder();
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    const fs::path config =
        config_home != nullptr && config_home[0] == '/' ? fs::path(config_home) : home / ".config";
    if (auto entry = documents_entry(config / "user-dirs.dirs", home); entry && *entry != home) {
        return entry->lexically_normal();
    }
    return home / "Documents";
}

}  // namespace kps::platform
