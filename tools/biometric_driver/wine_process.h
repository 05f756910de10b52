// What the driver reads from /proc about a process that runs under Wine: the Wine it runs
// under, its Wine prefix and its user.
#pragma once

#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>

namespace kps::biometric_driver {

// True when the process runs as one of Wine's loaders (wine, wine64, wine64-preloader, …).
bool runs_under_wine(pid_t pid);

// The real user id of the process.
std::optional<uid_t> user_of(pid_t pid);

// The Wine prefix the process runs in, as Wine itself chooses it from the environment the
// process was started with (WINEPREFIX, else $HOME/.wine); none when that cannot be read or
// the folder does not exist.
std::optional<std::string> wine_prefix_of(pid_t pid);

// The Wine loader a process runs as, which starts another Windows program of the same Wine.
struct WineLoader {
    std::string path;
    int bits = 64;  // the width of the Windows programs it runs: 32 or 64
};

// The process's loader: the executable it runs, or the loader beside it when that is Wine's
// preloader ("wine64-preloader" runs "wine64"). Its width is the ELF class of that executable:
// a 32-bit Windows program runs in the 32-bit loader, a 64-bit one in the 64-bit loader. Fails
// with a description when the process is not a Wine program or cannot be read.
std::expected<WineLoader, std::string> wine_loader_of(pid_t pid);

}  // namespace kps::biometric_driver
