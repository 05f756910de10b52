#include "paste_recipients.h"

#include <sys/stat.h>

#include <optional>

#include "platform/process_table.h"
#include "wine_process.h"

namespace kps::biometric_driver {
namespace {

struct Folder {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Folder&) const = default;
};

// The process's Wine prefix as a folder on disk, whatever path named it.
std::optional<Folder> prefix_folder_of(pid_t pid) {
    const auto prefix = wine_prefix_of(pid);
    struct stat info {};
    if (!prefix || stat(prefix->c_str(), &info) != 0) return std::nullopt;
    return Folder{info.st_dev, info.st_ino};
}

}  // namespace

bool takes_pastes_for(pid_t app, pid_t requestor) {
    if (requestor == app) return true;
    if (platform::program_name_of(requestor) != "explorer") return false;
    if (!runs_under_wine(app) || !runs_under_wine(requestor)) return false;
    const auto user = user_of(app);
    if (!user || user != user_of(requestor)) return false;
    const auto prefix = prefix_folder_of(app);
    return prefix && prefix == prefix_folder_of(requestor);
}

}  // namespace kps::biometric_driver
