#include "platform/executable_name.h"

#include <unistd.h>

#include <array>
#include <fstream>
#include <string_view>

namespace kps::platform {
namespace {

std::string_view last_component(std::string_view path, std::string_view separators) {
    const size_t cut = path.find_last_of(separators);
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool is_wine_loader(std::string_view name) {
    return name.starts_with("wine");
}

}  // namespace

std::string executable_name(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::array<char, 4096> buffer{};
    const ssize_t length = readlink((proc + "/exe").c_str(), buffer.data(), buffer.size() - 1);
    if (length <= 0) return {};
    const std::string name(last_component(std::string_view(buffer.data(), length), "/"));
    if (!is_wine_loader(name)) return name;

    // Read through the stream, which turns a read error into its state: a process that ends
    // meanwhile fails the read (ESRCH), and the stream buffer alone would throw.
    std::ifstream cmdline(proc + "/cmdline", std::ios::binary);
    std::string argv0;
    std::getline(cmdline, argv0, '\0');
    const std::string_view program = last_component(argv0, "/\\");
    return program.empty() || is_wine_loader(program) ? name : std::string(program);
}

}  // namespace kps::platform
