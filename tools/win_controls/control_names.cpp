#include "control_names.h"

#include <algorithm>
#include <vector>

#include "window_lookup.h"

namespace kps::win_controls {
namespace {

// Room for any sensible name; a name that does not fit is asked for again with the size the
// control asks for, up to this bound.
constexpr size_t kFirstBuffer = 2048;
constexpr size_t kLargestBuffer = 32768;
// A control answers at once from its own thread; a busy or hung application costs this much
// per control at most.
constexpr UINT kAnswerBound = 1000;

}  // namespace

ControlNamer::ControlNamer(DWORD process_id)
    : process_id_(process_id),
      process_(OpenProcess(
          PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
          FALSE, process_id)),
      message_(RegisterWindowMessageW(L"WM_GETCONTROLNAME")) {}

ControlNamer::~ControlNamer() {
    if (buffer_ != nullptr) VirtualFreeEx(process_, buffer_, 0, MEM_RELEASE);
    if (process_ != nullptr) CloseHandle(process_);
}

bool ControlNamer::reserve(size_t characters) {
    if (characters <= characters_) return true;
    if (buffer_ != nullptr) VirtualFreeEx(process_, buffer_, 0, MEM_RELEASE);
    characters_ = 0;
    buffer_ = VirtualAllocEx(process_, nullptr, characters * sizeof(wchar_t),
                             MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (buffer_ == nullptr) return false;
    characters_ = characters;
    return true;
}

bool ControlNamer::ask(HWND control, WPARAM characters, void* buffer, LRESULT& result) {
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(control, message_, characters, reinterpret_cast<LPARAM>(buffer),
                            SMTO_ABORTIFHUNG, kAnswerBound, &answer) == 0) {
        return false;
    }
    result = static_cast<LRESULT>(answer);
    return true;
}

std::optional<std::wstring> ControlNamer::name_of(HWND control) {
    // The buffer's address means nothing in another process, which would write to it blindly.
    if (process_ == nullptr || message_ == 0 || process_of(control) != process_id_) {
        return std::wstring();
    }
    if (!reserve(kFirstBuffer)) return std::wstring();
    // A control that has gone meanwhile has no name; one that is still there did not answer.
    const auto unanswered = [control]() -> std::optional<std::wstring> {
        if (!IsWindow(control)) return std::wstring();
        return std::nullopt;
    };
    LRESULT written = 0;
    if (!ask(control, characters_, buffer_, written)) return unanswered();
    if (written == -1) {
        // Too small: without a buffer the control tells the size it needs, in bytes.
        LRESULT bytes = 0;
        if (!ask(control, 0, nullptr, bytes)) return unanswered();
        const size_t needed = static_cast<size_t>(bytes) / sizeof(wchar_t) + 1;
        if (bytes <= 0 || needed > kLargestBuffer || !reserve(needed)) return std::wstring();
        if (!ask(control, characters_, buffer_, written)) return unanswered();
    }
    // The count includes the terminating null.
    if (written <= 1 || static_cast<size_t>(written) > characters_) return std::wstring();
    std::vector<wchar_t> name(static_cast<size_t>(written));
    SIZE_T read = 0;
    if (!ReadProcessMemory(process_, buffer_, name.data(), name.size() * sizeof(wchar_t), &read) ||
        read != name.size() * sizeof(wchar_t)) {
        return std::wstring();
    }
    const auto end = std::ranges::find(name, L'\0');
    return std::wstring(name.begin(), end);
}

}  // namespace kps::win_controls
