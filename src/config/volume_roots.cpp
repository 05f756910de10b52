#include "config/volume_roots.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace kps::config {
namespace {

// As many volumes as there are drive letters from D to Z.
constexpr size_t kMaxVolumes = 23;

// getpwuid_r: check-ins read the configuration on several threads at once, and getpwuid's
// record is shared by all of them.
std::string user_name() {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr) {
        return found->pw_name;
    }
    const char* user = std::getenv("USER");
    return user != nullptr ? user : "";
}

}  // namespace

std::vector<std::filesystem::path> volume_bases() {
    std::vector<std::filesystem::path> bases;
    if (const char* list = std::getenv("KPS_VOLUME_ROOTS"); list != nullptr) {
        std::string_view rest(list);
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            const std::string_view item = rest.substr(0, colon);
            if (!item.empty()) bases.emplace_back(item);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
        return bases;
    }
    const std::string user = user_name();
    if (!user.empty()) {
        bases.emplace_back(std::filesystem::path("/media") / user);
        bases.emplace_back(std::filesystem::path("/run/media") / user);
    }
    bases.emplace_back("/mnt");
    return bases;
}

std::vector<std::filesystem::path> technician_volume_roots() {
    std::vector<std::filesystem::path> roots;
    for (const auto& base : volume_bases()) {
        std::error_code ec;
        std::vector<std::filesystem::path> found;
        for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code type_ec;
            if (it->is_directory(type_ec)) found.push_back(it->path());
        }
        std::ranges::sort(found);
        for (auto& root : found) {
            if (roots.size() == kMaxVolumes) return roots;
            roots.push_back(std::move(root));
        }
    }
    return roots;
}

}  // namespace kps::config
