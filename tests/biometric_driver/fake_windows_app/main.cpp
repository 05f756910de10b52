// A Windows stand-in for the insurer's biometric applications, run under Wine by the tests:
// built as "After.exe" (the fingerprint application, 64 and 32-bit), "frista.exe" (FRISTA) and
// "clipboard.exe" (a reader of the Wine session's clipboard, clipboard_reader.h) and
// "listener.exe" (a listener to it, clipboard_listener.h), it takes its part from its own file
// name. Its controls are the system's standard EDIT, BUTTON and STATIC
// windows; Tab moves between them as in a dialog. It appends what it receives to the file
// KPS_FAKE_BIO_LOG, starting with "start env=<the BIOMETRIC_* variables it was given,
// comma-joined, or none>"; fingerprint_app.h and frista_app.h list the rest, and fake_options.h
// how a test sets it up.
#include <windows.h>

#include <string>
#include <string_view>

#include "app_windows.h"
#include "clipboard_listener.h"
#include "clipboard_reader.h"
#include "fake_log.h"
#include "fake_options.h"
#include "fingerprint_app.h"
#include "frista_app.h"
#include "named_controls.h"

namespace {

using namespace kps::fake_win;

std::wstring biometric_variables() {
    std::wstring names;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry != L'\0';
         entry += std::wstring_view(entry).size() + 1) {
        const std::wstring_view text(entry);
        if (!text.starts_with(L"BIOMETRIC_")) continue;
        if (!names.empty()) names += L',';
        names += text.substr(0, text.find(L'='));
    }
    FreeEnvironmentStringsW(block);
    return names.empty() ? L"none" : names;
}

// The program's own file name, lower-cased.
std::wstring own_name() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
    return name;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::wstring name = own_name();
    if (name.starts_with(L"clipboard")) return read_clipboard();
    if (name.starts_with(L"listener")) return listen_to_clipboard();
    record(L"start env=" + biometric_variables());
    const FakeOptions options = FakeOptions::from_environment();
    if (options.start == L"hidden") {
        for (;;) Sleep(INFINITE);
    }
    const bool fingerprint = name.starts_with(L"after");
    // FRISTA is no Windows Forms program: its controls have no names to give.
    answer_names(fingerprint && !options.no_names);
    plain_boxes(options.plain_boxes);
    ignore_pastes(options.paste_ignoring_box, options.pastes_to_ignore);
    register_note_class();
    if (fingerprint) {
        start_fingerprint(options);
    } else {
        start_frista(options);
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        const HWND top = GetAncestor(message.hwnd, GA_ROOT);
        if (top != nullptr && IsDialogMessageW(top, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
