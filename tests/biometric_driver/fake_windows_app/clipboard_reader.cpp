#include "clipboard_reader.h"

#include <windows.h>

#include <string>

#include "fake_log.h"

namespace kps::fake_win {

int read_clipboard() {
    // Another program may hold the clipboard for a moment while it copies or pastes.
    for (int attempt = 0; !OpenClipboard(nullptr); ++attempt) {
        if (attempt == 100) {
            record(L"clipboard busy");
            return 1;
        }
        Sleep(20);
    }
    // Asking for the text makes Wine fetch it from the X clipboard's owner when it has only
    // taken up the owner's list of targets.
    std::wstring text = L"none";
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data)); chars != nullptr) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    record(L"clipboard " + text);
    return 0;
}

}  // namespace kps::fake_win
