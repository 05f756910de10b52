#include "paste_recipients.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/process_table.h"

namespace kps::biometric_driver {
namespace {

std::string proc_path(pid_t pid, std::string_view entry) {
    return "/proc/" + std::to_string(pid) + "/" + std::string(entry);
}

// The loader every Wine process runs as (wine, wine64, wine64-preloader, …).
bool runs_under_wine(pid_t pid) {
    std::array<char, 4096> target{};
    const ssize_t length =
        readlink(proc_path(pid, "exe").c_str(), target.data(), target.size() - 1);
    if (length <= 0) return false;
    const std::string_view path(target.data(), static_cast<size_t>(length));
    return path.substr(path.find_last_of('/') + 1).starts_with("wine");
}

// The real user id from /proc/<pid>/status.
std::optional<uid_t> user_of(pid_t pid) {
    std::ifstream status(proc_path(pid, "status"));
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("Uid:")) continue;
        try {
            return static_cast<uid_t>(std::stoul(line.substr(4)));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

struct Folder {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Folder&) const = default;
};

// The Wine prefix the process runs in, as Wine itself chooses it from the environment the
// process was started with; none when that cannot be read or the folder does not exist.
std::optional<Folder> wine_prefix_of(pid_t pid) {
    std::ifstream file(proc_path(pid, "environ"), std::ios::binary);
    std::string prefix;
    std::string home;
    for (std::string entry; std::getline(file, entry, '\0');) {
        if (entry.starts_with("WINEPREFIX=")) prefix = entry.substr(11);
        if (entry.starts_with("HOME=")) home = entry.substr(5);
    }
    if (prefix.empty() && !home.empty()) prefix = home + "/.wine";
    struct stat info {};
    if (prefix.empty() || stat(prefix.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    return Folder{info.st_dev, info.st_ino};
}

}  // namespace

bool takes_pastes_for(pid_t app, pid_t requestor) {
    if (requestor == app) return true;
    if (platform::program_name_of(requestor) != "explorer") return false;
    if (!runs_under_wine(app) || !runs_under_wine(requestor)) return false;
    const auto user = user_of(app);
    if (!user || user != user_of(requestor)) return false;
    const auto prefix = wine_prefix_of(app);
    return prefix && prefix == wine_prefix_of(requestor);
}

}  // namespace kps::biometric_driver
