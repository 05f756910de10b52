// A window's controls as UI Automation would describe them: every descendant window with its
// class, name, state and place on the screen.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace kps::win_controls {

struct ControlState {
    HWND handle = nullptr;
    bool visible = false;
    bool enabled = false;
    bool offscreen = true;
    RECT rect{};  // screen coordinates
    std::wstring class_name;
    std::wstring name;
};

// The descendants of the top-level `window`, in Windows' enumeration order, named through
// the window's own process; `minimised` is the window's state as the caller reports it, so
// that the controls agree with it. Nullopt when a control did not answer for its name: the
// application is busy or hung, and a listing without that name would mislead.
std::optional<std::vector<ControlState>> list_controls(HWND window, bool minimised);

}  // namespace kps::win_controls
