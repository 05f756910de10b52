#include "platform/process_table.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/executable_name.h"
#include "platform/x_server_name.h"

namespace kps::platform {

std::string program_name(std::string_view executable) {
    std::string name(executable);
    std::ranges::transform(name, name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name.ends_with(".exe")) name.resize(name.size() - 4);
    return name;
}

std::string program_name_of(pid_t pid) {
    return program_name(executable_name(pid));
}

namespace {

// The DISPLAY a process was started with; empty when it has none or cannot be read.
std::string display_of(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    constexpr std::string_view kKey = "DISPLAY=";
    for (std::string entry; std::getline(file, entry, '\0');) {
        if (entry.starts_with(kKey)) return entry.substr(kKey.size());
    }
    return {};
}

}  // namespace

std::vector<pid_t> processes_named(std::string_view name) {
    const char* own_display = std::getenv("DISPLAY");
    const std::string own_server = own_display != nullptr ? x_server_of_display(own_display) : "";
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string file = entry.path().filename().string();
        pid_t pid = 0;
        const auto [end, parsed] = std::from_chars(file.data(), file.data() + file.size(), pid);
        if (parsed != std::errc() || end != file.data() + file.size() || pid == getpid()) continue;
        if (program_name_of(pid) != name) continue;
        if (own_display != nullptr && x_server_of_display(display_of(pid)) != own_server) continue;
        found.push_back(pid);
    }
    return found;
}

void kill_processes_named(std::string_view name) {
    for (const pid_t pid : processes_named(name)) kill(pid, SIGKILL);
}

}  // namespace kps::platform
