#include "app_helpers.h"

#include <algorithm>

namespace kps::biometric_driver {

WindowsControls* AppHelpers::of(pid_t pid) {
    auto helper = helpers_.find(pid);
    if (helper == helpers_.end()) {
        auto opened = WindowsControls::open(pid);
        if (!opened) return nullptr;
        helper = helpers_.emplace(pid, std::move(*opened)).first;
    }
    return &helper->second;
}

void AppHelpers::drop(pid_t pid) {
    helpers_.erase(pid);
}

void AppHelpers::keep_only(const std::vector<pid_t>& running) {
    std::erase_if(helpers_, [&](const auto& entry) {
        return std::ranges::find(running, entry.first) == running.end();
    });
}

std::optional<WindowsControls> AppHelpers::take(pid_t pid) {
    const auto found = helpers_.find(pid);
    if (found == helpers_.end()) return std::nullopt;
    std::optional<WindowsControls> helper(std::move(found->second));
    helpers_.erase(found);
    return helper;
}

}  // namespace kps::biometric_driver
