// What both roles' windows share: their window classes, the main window whose end ends the
// fake, the small owned windows (a warning, a result pop-up, a modal login window) and placing
// controls by fractions of a window's inside.
#pragma once

#include <windows.h>

#include <string>

#include "fake_options.h"

namespace kps::fake_win {

// Posted by a window to itself to judge the login after the press or the Enter that asked for
// it has been handled (the login form's controls go away then).
inline constexpr UINT kJudgeLogin = WM_APP + 1;

void register_window_class(const wchar_t* name, WNDPROC procedure);
// The class of open_note's windows; once, before any is opened.
void register_note_class();

// A top-level window of the given outer size at `position` of the screen, not yet shown.
HWND create_app_window(const wchar_t* window_class, const wchar_t* title, int width, int height,
                       POINT position = {100, 100});

// Shows the window as the application's main one (maximised when asked): the fake ends when
// the main window is destroyed.
void show_main_window(HWND window, const FakeOptions& options);
// To be called from each window's WM_DESTROY.
void on_window_destroyed(HWND window);

// A small window owned by `owner`, shown at once; its closing is recorded as "popup closed"
// when its title is the result pop-up's.
HWND open_note(HWND owner, const wchar_t* title, int left, int top, int width, int height);

// Places `control` at the fractions of its parent's inside; nothing for nullptr (a window
// sized before its controls exist).
void place_in_client(HWND control, double left, double top, double right, double bottom);

// The first descendant of `parent` with that name; nullptr when none.
HWND child_named(HWND parent, const std::wstring& name);

}  // namespace kps::fake_win
