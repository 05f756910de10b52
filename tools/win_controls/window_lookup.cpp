#include "window_lookup.h"

#include <array>
#include <string_view>

#include "text_encoding.h"

namespace kps::win_controls {
namespace {

struct Search {
    std::uint64_t x_window = 0;
    HWND found = nullptr;
};

BOOL CALLBACK check_window(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<Search*>(context);
    const auto shown_as =
        reinterpret_cast<std::uintptr_t>(GetPropW(window, L"__wine_x11_whole_window"));
    if (shown_as == 0 || shown_as != search.x_window) return TRUE;
    search.found = window;
    return FALSE;
}

}  // namespace

HWND window_of_x_window(std::uint64_t x_window) {
    Search search{x_window};
    EnumWindows(check_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

RECT virtual_screen() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

DWORD process_of(HWND window) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    return process_id;
}

std::string program_name_of(DWORD process_id) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
    if (process == nullptr) return {};
    std::array<wchar_t, 1024> path{};
    DWORD length = static_cast<DWORD>(path.size());
    const bool read = QueryFullProcessImageNameW(process, 0, path.data(), &length) != 0;
    CloseHandle(process);
    if (!read) return {};
    std::wstring_view image(path.data(), length);
    image = image.substr(image.find_last_of(L"\\/") + 1);
    std::string name = lower_ascii(reply_field(image));
    if (name.ends_with(".exe")) name.resize(name.size() - 4);
    return name;
}

}  // namespace kps::win_controls
