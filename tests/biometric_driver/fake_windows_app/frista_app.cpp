#include "frista_app.h"

#include <windows.h>

#include <string>

#include "app_windows.h"
#include "fake_log.h"
#include "named_controls.h"

namespace kps::fake_win {
namespace {

constexpr wchar_t kLoginClass[] = L"KpsFakeFristaLogin";
constexpr wchar_t kDashboardClass[] = L"KpsFakeFristaDashboard";
constexpr DWORD kBoxStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

FakeOptions options;

void open_dashboard() {
    const HWND dashboard =
        create_app_window(kDashboardClass, L"FRISTA - Pengenalan Wajah", 900, 500);
    create_named_control(dashboard, L"EDIT", L"card", kBoxStyle, {}, options.filled.c_str());
    place_in_client(child_named(dashboard, L"card"), 0.30, 0.42, 0.70, 0.58);
    record(L"dashboard");
    // The result pop-up of an earlier recognition is already up when the dashboard shows.
    if (options.result_popup) open_note(dashboard, L"Hasil Pengenalan Wajah", 980, 100, 300, 200);
    show_main_window(dashboard, options);
}

void judge_login(HWND window) {
    const std::wstring user = text_of(child_named(window, L"user"));
    const std::wstring password = text_of(child_named(window, L"password"));
    const bool ok = options.accepts(password);
    record(L"login user=" + user + L" password=" + password + (ok ? L" ok" : L" rejected"));
    if (!ok) {
        open_note(window, L"Peringatan", 250, 250, 300, 150);
        return;
    }
    open_dashboard();
    DestroyWindow(window);
}

void lay_out_login(HWND window) {
    place_in_client(child_named(window, L"user"), 0.30, 0.36, 0.70, 0.48);
    place_in_client(child_named(window, L"password"), 0.30, 0.50, 0.70, 0.62);
    place_in_client(child_named(window, L"login"), 0.30, 0.66, 0.70, 0.84);
}

LRESULT CALLBACK login_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE:
            create_named_control(window, L"EDIT", L"user", kBoxStyle, {}, options.filled.c_str());
            create_named_control(window, L"EDIT", L"password", kBoxStyle | ES_PASSWORD, {});
            create_named_control(window, L"BUTTON", L"login", WS_TABSTOP | BS_PUSHBUTTON, {},
                                 L"Login");
            return 0;
        case WM_SIZE:
            lay_out_login(window);
            return 0;
        case WM_COMMAND: {
            const HWND control = reinterpret_cast<HWND>(lparam);
            const std::wstring name = name_of(control);
            if (HIWORD(wparam) == EN_CHANGE) record(L"text " + name + L" " + text_of(control));
            if (HIWORD(wparam) == BN_CLICKED && name == L"login") {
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

LRESULT CALLBACK dashboard_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_SIZE:
            place_in_client(child_named(window, L"card"), 0.30, 0.42, 0.70, 0.58);
            return 0;
        case WM_COMMAND: {
            const HWND control = reinterpret_cast<HWND>(lparam);
            if (HIWORD(wparam) == EN_CHANGE && name_of(control) == L"card") {
                record(L"card " + text_of(control));
            }
            return 0;
        }
        case WM_DESTROY:
            on_window_destroyed(window);
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

void start_frista(const FakeOptions& given) {
    options = given;
    register_window_class(kLoginClass, login_proc);
    register_window_class(kDashboardClass, dashboard_proc);
    if (options.start == L"dashboard") {
        open_dashboard();
        return;
    }
    const HWND login = create_app_window(kLoginClass, L"Login FRISTA", 600, 400);
    show_main_window(login, options);
    SetFocus(child_named(login, L"user"));
}

}  // namespace kps::fake_win
