#include "fingerprint_app.h"

#include <windows.h>

#include <string>

#include "app_windows.h"
#include "fake_log.h"
#include "named_controls.h"

namespace kps::fake_win {
namespace {

constexpr wchar_t kClass[] = L"KpsFakeFingerprint";
constexpr wchar_t kSecondClass[] = L"KpsFakeFingerprintSecond";
constexpr wchar_t kTitle[] = L"Aplikasi Verifikasi dan Registrasi Sidik Jari";
constexpr SIZE kLoginSize{800, 600};
constexpr SIZE kDashboardSize{1000, 700};
constexpr SIZE kSecondSize{420, 320};
constexpr DWORD kBoxStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr UINT_PTR kModalTimer = 1;

FakeOptions options;
bool modal_opened = false;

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
    modal_opened = true;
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

// The modal window opens with the dashboard, a while after it, or when the card box gets a text.
void schedule_modal(HWND window) {
    if (options.modal_title.empty() || options.modal_after == L"card") return;
    if (options.modal_after.empty()) {
        open_modal(window);
    } else {
        SetTimer(window, kModalTimer, static_cast<UINT>(_wtoi(options.modal_after.c_str())),
                 nullptr);
    }
}

// The card boxes in their states, one below the other; the first usable one takes the focus.
void create_card_boxes(HWND window) {
    int top = 170;
    HWND focus = nullptr;
    for (const std::wstring& state : options.card_boxes) {
        const DWORD style = kBoxStyle | (state == L"disabled" ? WS_DISABLED : 0);
        const HWND box =
            create_named_control(window, L"EDIT", L"txtpsnoka", style, {250, top, 500, 24});
        if (state == L"hidden") ShowWindow(box, SW_HIDE);
        if (focus == nullptr && state != L"hidden" && state != L"disabled") focus = box;
        top += 30;
    }
    if (focus != nullptr) SetFocus(focus);
}

void show_dashboard(HWND window, const std::wstring& user) {
    create_named_control(window, L"STATIC", L"lblUsername", SS_LEFT, {20, 20, 300, 20},
                         user.c_str());
    create_card_boxes(window);
    create_named_control(window, L"BUTTON", L"chNoka", WS_TABSTOP | BS_AUTOCHECKBOX,
                         {250, 240, 200, 20}, L"No. Kartu");
    record(L"dashboard");
}

// A second window of the application's own, without controls: a move away from where it opened
// is recorded ("moved <title>").
LRESULT CALLBACK second_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_MOVE) {
        RECT place{};
        GetWindowRect(window, &place);
        if (place.left != options.position.x || place.top != options.position.y) {
            record(L"moved " + text_of(window));
        }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void open_second_window() {
    register_window_class(kSecondClass, second_proc);
    const HWND second = create_app_window(kSecondClass, options.second_title.c_str(),
                                          kSecondSize.cx, kSecondSize.cy, options.position);
    ShowWindow(second, SW_SHOWNOACTIVATE);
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
    schedule_modal(window);
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND: {
            const HWND control = reinterpret_cast<HWND>(lparam);
            const std::wstring name = name_of(control);
            if (HIWORD(wparam) == EN_CHANGE) {
                const std::wstring text = text_of(control);
                record(L"text " + name + L" " + text + state_note(control));
                if (name == L"txtpsnoka" && !text.empty() && options.modal_after == L"card" &&
                    !options.modal_title.empty() && !modal_opened) {
                    open_modal(window);
                }
            }
            if (HIWORD(wparam) == BN_CLICKED && name == L"btnLogin") {
                record(L"press btnLogin");
                PostMessageW(window, kJudgeLogin, 0, 0);
            }
            return 0;
        }
        case kJudgeLogin:
            judge_login(window);
            return 0;
        case WM_TIMER:
            if (wparam == kModalTimer) {
                KillTimer(window, kModalTimer);
                open_modal(window);
            }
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
    if (!options.second_title.empty()) open_second_window();
    if (logged_in) schedule_modal(window);
}

}  // namespace kps::fake_win
