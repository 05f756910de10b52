#include "clipboard_listener.h"

#include <windows.h>

#include <string>

#include "clipboard_reader.h"
#include "fake_log.h"

namespace kps::fake_win {
namespace {

constexpr wchar_t kListenerClass[] = L"KpsFakeClipboardListener";

// Whoever changed the clipboard may still hold it for a moment.
void read_text(HWND window) {
    const auto text = clipboard_text(window);
    record(text ? L"listener " + *text : L"listener busy");
}

LRESULT CALLBACK listener_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CLIPBOARDUPDATE) {
        read_text(window);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int listen_to_clipboard() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = listener_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kListenerClass;
    RegisterClassW(&window_class);
    const HWND window = CreateWindowExW(0, kListenerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, window_class.hInstance, nullptr);
    if (window == nullptr || !AddClipboardFormatListener(window)) {
        record(L"listener failed");
        return 1;
    }
    record(L"listener ready");
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}

}  // namespace kps::fake_win
