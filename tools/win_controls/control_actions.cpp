#include "control_actions.h"

#include <chrono>
#include <thread>

namespace kps::win_controls {
namespace {

using namespace std::chrono_literals;

constexpr UINT kSetTextBound = 5000;
// A button's handler runs inside BM_CLICK; one still running after this (it opened a modal
// box, or works a while) has been given the click.
constexpr UINT kClickBound = 1000;
// Another program may hold the clipboard for a moment while it copies or pastes.
constexpr auto kClipboardWait = 2000ms;

std::unexpected<std::string> failure(std::string what) {
    return std::unexpected(std::move(what) + " (error " + std::to_string(GetLastError()) + ")");
}

}  // namespace

std::expected<void, std::string> set_text(HWND control, const wchar_t* text) {
    if (!IsWindow(control)) return std::unexpected("no such window");
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text),
                            SMTO_ABORTIFHUNG, kSetTextBound, &result) == 0) {
        return failure("no answer");
    }
    if (result == FALSE) return std::unexpected("text refused");
    return {};
}

std::expected<void, std::string> click(HWND button) {
    if (!IsWindow(button)) return std::unexpected("no such window");
    if (IsHungAppWindow(button)) return std::unexpected("not answering");
    DWORD_PTR result = 0;
    SetLastError(0);
    if (SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kClickBound, &result) == 0 &&
        GetLastError() != ERROR_TIMEOUT) {
        return failure("not delivered");
    }
    return {};
}

std::expected<void, std::string> press_enter(HWND control) {
    if (!IsWindow(control)) return std::unexpected("no such window");
    // Repeat count 1 and the Return key's scan code; the key-up also has the previous-state and
    // transition bits.
    if (!PostMessageW(control, WM_KEYDOWN, VK_RETURN, 0x001C0001) ||
        !PostMessageW(control, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC01C0001))) {
        return failure("not posted");
    }
    return {};
}

std::expected<void, std::string> move_window(HWND window, int x, int y) {
    if (!IsWindow(window)) return std::unexpected("no such window");
    if (!SetWindowPos(window, nullptr, x, y, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS)) {
        return failure("not moved");
    }
    return {};
}

std::expected<void, std::string> clear_clipboard() {
    const auto deadline = std::chrono::steady_clock::now() + kClipboardWait;
    while (!OpenClipboard(nullptr)) {
        if (std::chrono::steady_clock::now() >= deadline) return failure("clipboard busy");
        std::this_thread::sleep_for(20ms);
    }
    const bool emptied = EmptyClipboard() != 0;
    CloseClipboard();
    if (!emptied) return failure("clipboard not emptied");
    return {};
}

}  // namespace kps::win_controls
