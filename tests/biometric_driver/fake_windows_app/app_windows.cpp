#include "app_windows.h"

#include <cmath>

#include "fake_log.h"
#include "named_controls.h"

namespace kps::fake_win {
namespace {

constexpr wchar_t kNoteClass[] = L"KpsFakeNote";
constexpr wchar_t kResultPopupTitle[] = L"Hasil Pengenalan Wajah";

HWND main_window = nullptr;

LRESULT CALLBACK note_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CLOSE && text_of(window) == kResultPopupTitle) record(L"popup closed");
    if (message == WM_COMMAND && HIWORD(wparam) == EN_CHANGE) {
        const HWND box = reinterpret_cast<HWND>(lparam);
        record(L"text " + name_of(box) + L" " + text_of(box));
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

struct ChildSearch {
    const std::wstring* name;
    HWND found = nullptr;
};

BOOL CALLBACK check_child(HWND child, LPARAM context) {
    auto& search = *reinterpret_cast<ChildSearch*>(context);
    if (name_of(child) != *search.name) return TRUE;
    search.found = child;
    return FALSE;
}

}  // namespace

void register_window_class(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = name;
    RegisterClassExW(&window_class);
}

void register_note_class() {
    register_window_class(kNoteClass, note_proc);
}

HWND create_app_window(const wchar_t* window_class, const wchar_t* title, int width, int height,
                       POINT position) {
    return CreateWindowExW(WS_EX_CONTROLPARENT, window_class, title, WS_OVERLAPPEDWINDOW,
                           position.x, position.y, width, height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

void show_main_window(HWND window, const FakeOptions& options) {
    main_window = window;
    ShowWindow(window, options.maximised ? SW_SHOWMAXIMIZED : SW_SHOW);
    UpdateWindow(window);
}

void on_window_destroyed(HWND window) {
    if (window == main_window) PostQuitMessage(0);
}

HWND open_note(HWND owner, const wchar_t* title, int left, int top, int width, int height) {
    const HWND note =
        CreateWindowExW(0, kNoteClass, title, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, left, top,
                        width, height, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(note, SW_SHOW);
    return note;
}

void place_in_client(HWND control, double left, double top, double right, double bottom) {
    if (control == nullptr) return;
    RECT client{};
    GetClientRect(GetParent(control), &client);
    const auto at = [](double fraction, LONG size) {
        return static_cast<int>(std::lround(fraction * size));
    };
    MoveWindow(control, at(left, client.right), at(top, client.bottom),
               at(right, client.right) - at(left, client.right),
               at(bottom, client.bottom) - at(top, client.bottom), TRUE);
}

HWND child_named(HWND parent, const std::wstring& name) {
    ChildSearch search{&name};
    EnumChildWindows(parent, check_child, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace kps::fake_win
