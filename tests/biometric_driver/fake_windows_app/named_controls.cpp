#include "named_controls.h"

#include <commctrl.h>

#include <cstring>
#include <map>

#include "fake_log.h"

namespace kps::fake_win {
namespace {

struct NamedControl {
    std::wstring name;
    std::function<void()> on_enter;
};

std::map<HWND, NamedControl> controls;
bool names_answered = true;
bool plain = false;
std::wstring paste_ignoring_box;
int pastes_to_ignore = 0;

bool is_enter_down(const MSG* message) {
    return message != nullptr && message->message == WM_KEYDOWN && message->wParam == VK_RETURN;
}

// What Windows Forms does for the message: lParam 0 asks for the size in bytes; a buffer of
// wParam characters too small for the name and its null gets -1; else the name and a null go
// into it and the count of characters written, null included, is the result.
LRESULT answer_name(const std::wstring& name, WPARAM characters, LPARAM buffer) {
    const size_t needed = name.size() + 1;
    if (buffer == 0) return static_cast<LRESULT>(needed * sizeof(wchar_t));
    if (characters < needed) return -1;
    std::memcpy(reinterpret_cast<wchar_t*>(buffer), name.c_str(), needed * sizeof(wchar_t));
    return static_cast<LRESULT>(needed);
}

LRESULT CALLBACK control_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                              DWORD_PTR) {
    static const UINT control_name_message = RegisterWindowMessageW(L"WM_GETCONTROLNAME");
    const auto found = controls.find(window);
    if (found == controls.end()) return DefSubclassProc(window, message, wparam, lparam);
    if (message == control_name_message && names_answered) {
        return answer_name(found->second.name, wparam, lparam);
    }
    switch (message) {
        case WM_GETDLGCODE:
            // The dialog loop would take Enter for the default button; the box takes it.
            if (is_enter_down(reinterpret_cast<const MSG*>(lparam))) {
                return DefSubclassProc(window, message, wparam, lparam) | DLGC_WANTMESSAGE;
            }
            break;
        case WM_KEYDOWN:
            // Windows Forms and Tk boxes select their whole text on Control+A; Windows' own
            // box does not.
            if (wparam == 'A' && GetKeyState(VK_CONTROL) < 0) {
                if (!plain) SendMessageW(window, EM_SETSEL, 0, -1);
                return 0;
            }
            if (wparam == VK_RETURN) {
                record(L"enter " + found->second.name + L" " + text_of(window) +
                       state_note(window));
                if (found->second.on_enter) found->second.on_enter();
                return 0;
            }
            break;
        case WM_CHAR:
            // A single-line box beeps at the Return character that follows the key; a plain
            // box takes Control+A's character for nothing either.
            if (wparam == L'\r' || (plain && wparam == 0x01)) return 0;
            break;
        case WM_PASTE:
            if (found->second.name == paste_ignoring_box && pastes_to_ignore > 0) {
                --pastes_to_ignore;
                record(L"paste ignored " + found->second.name);
                return 0;
            }
            break;
        case WM_NCDESTROY:
            controls.erase(found);
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

HWND create_named_control(HWND parent, const wchar_t* window_class, const std::wstring& name,
                          DWORD style, const ControlPlace& place, const wchar_t* text,
                          std::function<void()> on_enter) {
    const HWND control = CreateWindowExW(0, window_class, text, WS_CHILD | WS_VISIBLE | style,
                                         place.left, place.top, place.width, place.height, parent,
                                         nullptr, GetModuleHandleW(nullptr), nullptr);
    if (control == nullptr) return nullptr;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    controls[control] = NamedControl{name, std::move(on_enter)};
    SetWindowSubclass(control, control_proc, 1, 0);
    return control;
}

std::wstring name_of(HWND control) {
    const auto found = controls.find(control);
    return found != controls.end() ? found->second.name : L"";
}

std::wstring state_note(HWND control) {
    std::wstring note;
    if (!IsWindowVisible(control)) note += L" hidden";
    if (!IsWindowEnabled(control)) note += L" disabled";
    if (!IsWindowEnabled(GetAncestor(control, GA_ROOT))) note += L" under-modal";
    return note;
}

void answer_names(bool answer) {
    names_answered = answer;
}

void plain_boxes(bool plain_boxes) {
    plain = plain_boxes;
}

void ignore_pastes(const std::wstring& name, int count) {
    paste_ignoring_box = name;
    pastes_to_ignore = count;
}

}  // namespace kps::fake_win
