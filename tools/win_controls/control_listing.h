// A window's controls as UI Automation would describe them: every descendant window with its
// class, name, state and place on the screen.
#pragma once

#include <windows.h>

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
// the window's own process.
std::vector<ControlState> list_controls(HWND window);

}  // namespace kps::win_controls
