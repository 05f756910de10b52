#include "wine_process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace kps::biometric_driver {
namespace {

std::string proc_path(pid_t pid, std::string_view entry) {
    return "/proc/" + std::to_string(pid) + "/" + std::string(entry);
}

std::optional<std::string> executable_of(pid_t pid) {
    std::array<char, 4096> target{};
    const ssize_t length =
        readlink(proc_path(pid, "exe").c_str(), target.data(), target.size() - 1);
    if (length <= 0) return std::nullopt;
    return std::string(target.data(), static_cast<size_t>(length));
}

std::string file_name(std::string_view path) {
    return std::string(path.substr(path.find_last_of('/') + 1));
}

// 32 or 64 from the ELF header's class byte; none for a file that is not an ELF executable.
std::optional<int> elf_bits(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, 5> header{};
    if (!file.read(header.data(), header.size())) return std::nullopt;
    if (std::string_view(header.data(), 4) !=
        "\x7f"
        "ELF")
        return std::nullopt;
    if (header[4] == 1) return 32;
    if (header[4] == 2) return 64;
    return std::nullopt;
}

}  // namespace

bool runs_under_wine(pid_t pid) {
    const auto executable = executable_of(pid);
    return executable && file_name(*executable).starts_with("wine");
}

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

std::optional<std::string> wine_prefix_of(pid_t pid) {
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
    return prefix;
}

std::expected<WineLoader, std::string> wine_loader_of(pid_t pid) {
    const auto executable = executable_of(pid);
    if (!executable) return std::unexpected("process " + std::to_string(pid) + " cannot be read");
    std::string loader = *executable;
    const std::string name = file_name(loader);
    if (!name.starts_with("wine")) {
        return std::unexpected("process " + std::to_string(pid) + " is not a Wine program (" +
                               name + ")");
    }
    constexpr std::string_view kPreloader = "-preloader";
    if (name.ends_with(kPreloader)) loader.resize(loader.size() - kPreloader.size());
    const auto bits = elf_bits(loader);
    if (!bits) return std::unexpected("Wine loader " + loader + " cannot be read");
    return WineLoader{loader, *bits};
}

}  // namespace kps::biometric_driver
