#include "clipboard_view.h"

#include <windows.h>

#include "window_lookup.h"

namespace kps::win_controls {

ClipboardView view_clipboard() {
    ClipboardView view{};
    // A reading between two equal sequence numbers with the same holder saw one state.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const DWORD before = GetClipboardSequenceNumber();
        const HWND holder = GetOpenClipboardWindow();
        view = {.held = holder != nullptr,
                .formats = CountClipboardFormats(),
                .text = IsClipboardFormatAvailable(CF_UNICODETEXT) != 0,
                .sequence = before};
        if (GetClipboardSequenceNumber() == before && GetOpenClipboardWindow() == holder) break;
    }
    return view;
}

ClipboardOpener clipboard_opener(DWORD app_process) {
    const HWND holder = GetOpenClipboardWindow();
    if (holder == nullptr) return {};
    const DWORD process = process_of(holder);
    if (process == app_process) return {.kind = ClipboardOpener::Kind::app};
    return {.kind = ClipboardOpener::Kind::other, .program = program_name_of(process)};
}

}  // namespace kps::win_controls
