// The fake's controls: standard EDIT, BUTTON and STATIC windows that carry a name as a Windows
// Forms control does, answering the registered message "WM_GETCONTROLNAME" the way Windows
// Forms answers it (KPS_FAKE_BIO_NO_NAMES=1: they do not). Enter in a box is recorded
// ("enter <name> <text>", with state_note) however it arrives, and handed to the box's own
// handler; Control+A selects a box's whole text, as in the applications' own boxes, unless the
// boxes are plain; a paste is made as the system's box makes it, unless the box was told to
// ignore it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace kps::fake_win {

struct ControlPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

HWND create_named_control(HWND parent, const wchar_t* window_class, const std::wstring& name,
                          DWORD style, const ControlPlace& place, const wchar_t* text = L"",
                          std::function<void()> on_enter = {});

// The name given to the control; empty for a window that is not one of them.
std::wstring name_of(HWND control);

// What a record of the control's text or Enter adds when the control could not be used: " hidden",
// " disabled", and " under-modal" when its top-level window is disabled; empty for a usable one.
std::wstring state_note(HWND control);

// Whether the controls answer with their names (read once from the environment).
void answer_names(bool answer);

// Plain boxes ignore Control+A, as Windows' own EDIT box does: only keys that move the caret or
// delete act on their text.
void plain_boxes(bool plain);

// The box named `name` ignores its first `count` pastes (Control+V and WM_PASTE alike), as an
// application busy elsewhere would: it does not ask the clipboard, and records "paste ignored
// <name>" instead.
void ignore_pastes(const std::wstring& name, int count);

}  // namespace kps::fake_win
