#include "top_level_windows.h"

#include <array>

#include "window_lookup.h"

namespace kps::win_controls {
namespace {

BOOL CALLBACK collect(HWND window, LPARAM context) {
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    return TRUE;
}

std::vector<HWND> top_level_handles() {
    std::vector<HWND> handles;
    EnumWindows(collect, reinterpret_cast<LPARAM>(&handles));
    return handles;
}

bool owned_by(HWND window, HWND owner) {
    for (HWND up = GetWindow(window, GW_OWNER); up != nullptr; up = GetWindow(up, GW_OWNER)) {
        if (up == owner) return true;
    }
    return false;
}

}  // namespace

std::vector<TopLevelWindow> windows_of_program(std::string_view program) {
    const RECT screen = virtual_screen();
    std::vector<TopLevelWindow> found;
    for (const HWND handle : top_level_handles()) {
        const bool iconic = IsIconic(handle) != 0;
        if (!iconic && IsWindowVisible(handle) == 0) continue;
        if (program_name_of(process_of(handle)) != program) continue;
        TopLevelWindow window{.handle = handle, .iconic = iconic, .title = title_of(handle)};
        GetWindowRect(handle, &window.rect);
        RECT shown{};
        window.on_screen = IntersectRect(&shown, &window.rect, &screen) != 0;
        found.push_back(std::move(window));
    }
    return found;
}

HWND window_over(HWND window) {
    const DWORD process = process_of(window);
    HWND other = nullptr;
    for (const HWND handle : top_level_handles()) {
        if (handle == window || IsWindowVisible(handle) == 0 || IsWindowEnabled(handle) == 0 ||
            process_of(handle) != process) {
            continue;
        }
        if (owned_by(handle, window)) return handle;
        if (other == nullptr) other = handle;
    }
    return other;
}

std::wstring title_of(HWND window) {
    std::array<wchar_t, 256> title{};
    const int length = InternalGetWindowText(window, title.data(), static_cast<int>(title.size()));
    return std::wstring(title.data(), length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace kps::win_controls
