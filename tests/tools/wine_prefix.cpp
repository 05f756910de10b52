#include "wine_prefix.h"

#include <signal.h>
#include <stdlib.h>

#include <fstream>
#include <vector>

#include "eventually.h"
#include "run_process.h"
#include "running_process.h"

namespace kps::tools {

namespace fs = std::filesystem;

std::unique_ptr<WinePrefix> WinePrefix::make(std::string& error) {
    std::unique_ptr<WinePrefix> prefix(new WinePrefix());
    char pattern[] = "/tmp/kps-wine.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        error = "no folder for the Wine prefix";
        return nullptr;
    }
    prefix->folder_ = pattern;
    prefix->env_ = {{"WINEPREFIX", (prefix->folder_ / "prefix").string()},
                    {"WINEDEBUG", "-all"},
                    {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
    RunningProcess boot({"wineboot", "-i"}, prefix->env_);
    const auto code = boot.wait_exit(kReadyLimit);
    if (code != 0) {
        error = "wineboot -i ended with " + (code ? std::to_string(*code) : "no exit in time");
        return nullptr;
    }
    return prefix;
}

namespace {

// The processes whose environment names `prefix` as their WINEPREFIX.
std::vector<pid_t> processes_in(const std::string& prefix) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream environ(entry.path() / "environ", std::ios::binary);
        for (std::string variable; std::getline(environ, variable, '\0');) {
            if (variable == "WINEPREFIX=" + prefix) {
                found.push_back(static_cast<pid_t>(std::stol(name)));
                break;
            }
        }
    }
    return found;
}

}  // namespace

void WinePrefix::end_session() const {
    run_process({"wineserver", "-k"}, env_);
    const std::string prefix = env_.at("WINEPREFIX");
    eventually([&] {
        const auto left = processes_in(prefix);
        for (const pid_t pid : left) kill(pid, SIGKILL);
        return left.empty();
    });
}

WinePrefix::~WinePrefix() {
    end_session();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::optional<std::string> why_no_32_bit_windows() {
    const fs::path loader = "/usr/lib/wine/wine";
    if (!fs::exists(loader)) return "Wine's 32-bit loader (wine32) is not installed";
    const auto probe = run_process({loader.string(), "--version"});
    if (probe.exit_code != 0) return "this machine cannot run 32-bit programs: " + probe.err;
    return std::nullopt;
}

}  // namespace kps::tools
