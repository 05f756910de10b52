#include "control_listing.h"

#include <array>

#include "control_names.h"
#include "window_lookup.h"

namespace kps::win_controls {
namespace {

BOOL CALLBACK collect(HWND control, LPARAM context) {
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(control);
    return TRUE;
}

}  // namespace

std::optional<std::vector<ControlState>> list_controls(HWND window, bool minimised) {
    std::vector<HWND> handles;
    EnumChildWindows(window, collect, reinterpret_cast<LPARAM>(&handles));
    ControlNamer namer(process_of(window));
    const RECT screen = virtual_screen();
    std::vector<ControlState> controls;
    controls.reserve(handles.size());
    for (const HWND handle : handles) {
        ControlState control{.handle = handle,
                             .visible = IsWindowVisible(handle) != 0,
                             .enabled = IsWindowEnabled(handle) != 0};
        GetWindowRect(handle, &control.rect);
        // As UI Automation judges it: hidden, in a minimised window, or nowhere on any screen.
        RECT shown{};
        control.offscreen =
            !control.visible || minimised || !IntersectRect(&shown, &control.rect, &screen);
        std::array<wchar_t, 256> class_name{};
        const int length =
            GetClassNameW(handle, class_name.data(), static_cast<int>(class_name.size()));
        control.class_name.assign(class_name.data(), length > 0 ? length : 0);
        auto name = namer.name_of(handle);
        if (!name) return std::nullopt;
        control.name = std::move(*name);
        controls.push_back(std::move(control));
    }
    return controls;
}

}  // namespace kps::win_controls
