#include "off_screen_rescue.h"

#include <algorithm>
#include <ranges>
#include <vector>

#include "platform/process_table.h"

namespace kps::biometric_driver {

OffScreenRescue::OffScreenRescue(std::string_view process_name, Fits fits, int x, int y)
    : process_name_(process_name), fits_(std::move(fits)), x_(x), y_(y) {}

bool OffScreenRescue::look() {
    const std::vector<pid_t> running = platform::processes_named(process_name_);
    std::erase_if(helpers_, [&](const auto& entry) {
        return std::ranges::find(running, entry.first) == running.end();
    });
    bool shown = false;
    for (const pid_t pid : running) {
        auto helper = helpers_.find(pid);
        if (helper == helpers_.end()) {
            auto opened = WindowsControls::open(pid);
            if (!opened) continue;
            helper = helpers_.emplace(pid, std::move(*opened)).first;
        }
        const auto windows = helper->second.top_level_windows(process_name_);
        if (!windows) {
            // Started afresh at the next look.
            helpers_.erase(helper);
            continue;
        }
        for (const WinTopLevel& window : *windows | std::views::filter(fits_)) {
            shown = true;
            if (!window.on_screen && !window.iconic) helper->second.move(window.handle, x_, y_);
        }
    }
    return shown;
}

std::optional<WindowsControls> OffScreenRescue::take_helper(pid_t pid) {
    const auto found = helpers_.find(pid);
    if (found == helpers_.end()) return std::nullopt;
    std::optional<WindowsControls> helper(std::move(found->second));
    helpers_.erase(found);
    return helper;
}

}  // namespace kps::biometric_driver
