#include "fingerprint_app.h"

#include <windows.h>

#include <string>

#include "app_windows.h"
#include "fake_log.h"
#include "named_controls.h"

namespace kps::fake_win {
namespace {

constexpr wchar_t kClass[] = L"KpsFakeFingerprint";
constexpr wchar_t kTitle[] = L"Aplikasi Verifikasi dan Registrasi Sidik Jari";
constexpr SIZE kLoginSize{800, 600};
constexpr SIZE kDashboardSize{1000, 700};
constexpr DWORD kBoxStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

FakeOptions options;

void show_login_form(HWND window) {
    const auto submit = [window] { PostMessageW(window, kJudgeLogin, 0, 0); };
    const HWND user = create_named_control(window, L"EDIT", L"txtUsername", kBoxStyle,
                                           {240, 180, 320, 24}, L"", submit);
    create_named_control(window, L"EDIT", L"txtPassword", kBoxStyle | ES_PASSWORD,
                         {240, 230, 320, 24}, L"", submit);
    create_named_control(window, L"BUTTON", L"btnLogin", WS_TABSTOP | BS_PUSHBUTTON,
                         {340, 290, 120, 32}, L"Login");
    SetFocus(user);
}

// A login window that the application opens over its dashboard, owned by the main window and
// modal to it: the main window stays shown but disabled.
void open_modal(HWND window) {
    EnableWindow(window, FALSE);
    RECT place{};
    GetWindowRect(window, &place);
    const HWND modal =
        open_note(window, options.modal_title.c_str(), place.left + 150, place.top + 120, 420, 260);
    create_named_control(modal, L"EDIT", L"txtUsername", kBoxStyle, {40, 30, 320, 24});
    create_named_control(modal, L"EDIT", L"txtPassword", kBoxStyle | ES_PASSWORD,
                         {40, 70, 320, 24});
    create_named_control(modal, L"BUTTON", L"btnLogin", WS_TABSTOP | BS_PUSHBUTTON,
                         {140, 120, 120, 32}, L"Login");
    record(L"modal " + options.modal_title);
}

void show_dashboard(HWND window, const std::wstring& user) {
    create_named_control(window, L"STATIC", L"lblUsername", SS_LEFT, {20, 20, 300, 20},
                         user.c_str());
    const DWORD card_style = kBoxStyle | (options.card_disabled ? WS_DISABLED : 0);
    const HWND card =
        create_named_control(window, L"EDIT", L"txtpsnoka", card_style, {250, 170, 500, 24});
    create_named_control(window, L"BUTTON", L"chNoka", WS_TABSTOP | BS_AUTOCHECKBOX,
                         {250, 210, 200, 20}, L"No. Kartu");
    SetFocus(card);
    record(L"dashboard");
}

void judge_login(HWND window) {
    const HWND user_box = child_named(window, L"txtUsername");
    const HWND password_box = child_named(window, L"txtPassword");
    const HWND button = child_named(window, L"btnLogin");
    if (user_box == nullptr || password_box == nullptr || button == nullptr) return;
    const std::wstring user = text_of(user_box);
    const std::wstring password = text_of(password_box);
    const bool ok = options.accepts(password);
    record(L"login user=" + user + L" password=" + password + (ok ? L" ok" : L" rejected"));
    if (!ok) return;
    DestroyWindow(user_box);
    DestroyWindow(password_box);
    DestroyWindow(button);
    show_dashboard(window, user);
    // A maximised window keeps the screen's size.
    if (!options.same_size && !IsZoomed(window)) {
        SetWindowPos(window, nullptr, 0, 0, kDashboardSize.cx, kDashboardSize.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!options.modal_title.empty()) open_modal(window);
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND: {
            const HWND control = reinterpret_cast<HWND>(lparam);
            const std::wstring name = name_of(control);
            if (HIWORD(wparam) == EN_CHANGE) record(L"text " + name + L" " + text_of(control));
            if (HIWORD(wparam) == BN_CLICKED && name == L"btnLogin") {
                record(L"press btnLogin");
                PostMessageW(window, kJudgeLogin, 0, 0);
            }
            return 0;
        }
        case kJudgeLogin:
            judge_login(window);
            return 0;
        case WM_DESTROY:
            on_window_destroyed(window);
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

void start_fingerprint(const FakeOptions& given) {
    options = given;
    register_window_class(kClass, window_proc);
    const bool logged_in = options.start == L"dashboard";
    const SIZE size = logged_in && !options.same_size ? kDashboardSize : kLoginSize;
    const HWND window = create_app_window(kClass, kTitle, size.cx, size.cy, options.position);
    if (logged_in) {
        show_dashboard(window, L"petugas");
    } else {
        show_login_form(window);
    }
    show_main_window(window, options);
    if (logged_in && !options.modal_title.empty()) open_modal(window);
}

}  // namespace kps::fake_win
