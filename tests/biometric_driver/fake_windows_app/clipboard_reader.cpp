#include "clipboard_reader.h"

#include "fake_log.h"

namespace kps::fake_win {

std::optional<std::wstring> clipboard_text(HWND window) {
    // Another program may hold the clipboard for a moment while it copies or pastes.
    for (int attempt = 0; !OpenClipboard(window); ++attempt) {
        if (attempt == 100) return std::nullopt;
        Sleep(20);
    }
    std::wstring text = L"none";
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data)); chars != nullptr) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

int read_clipboard() {
    const auto text = clipboard_text(nullptr);
    record(text ? L"clipboard " + *text : L"clipboard busy");
    return text ? 0 : 1;
}

}  // namespace kps::fake_win
