#include "wine_prefix.h"

#include <stdlib.h>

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

WinePrefix::~WinePrefix() {
    run_process({"wineserver", "-k"}, env_);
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
