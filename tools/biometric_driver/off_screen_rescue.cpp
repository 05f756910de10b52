#include "off_screen_rescue.h"

#include <ranges>
#include <vector>

#include "platform/process_table.h"

namespace kps::biometric_driver {

OffScreenRescue::OffScreenRescue(std::string_view process_name, Fits fits, IsMain is_main, int x,
                                 int y, AppHelpers& helpers)
    : process_name_(process_name),
      fits_(std::move(fits)),
      is_main_(std::move(is_main)),
      x_(x),
      y_(y),
      helpers_(helpers) {}

bool OffScreenRescue::look() {
    const std::vector<pid_t> running = platform::processes_named(process_name_);
    helpers_.keep_only(running);
    bool shown = false;
    for (const pid_t pid : running) {
        WindowsControls* helper = helpers_.of(pid);
        if (helper == nullptr) continue;
        const auto windows = helper->top_level_windows(process_name_);
        if (!windows) {
            // Started afresh at the next look.
            helpers_.drop(pid);
            continue;
        }
        for (const WinTopLevel& window : *windows | std::views::filter(fits_)) {
            shown = true;
            if (window.on_screen || window.iconic) continue;
            const auto controls = helper->list_top_level(window.handle, process_name_);
            if (controls && is_main_(*controls)) helper->move(window.handle, x_, y_);
        }
    }
    return shown;
}

}  // namespace kps::biometric_driver
