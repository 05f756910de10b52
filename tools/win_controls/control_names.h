// A control's name as Windows Forms gives it to UI Automation (its automation id): the answer
// to the registered message "WM_GETCONTROLNAME". The control writes the name into a buffer
// whose address is the message's lParam, so the buffer has to live in the control's own
// process.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

namespace kps::win_controls {

// Asks the controls of one process for their names, through one buffer in that process.
class ControlNamer {
  public:
    explicit ControlNamer(DWORD process_id);
    ControlNamer(const ControlNamer&) = delete;
    ControlNamer& operator=(const ControlNamer&) = delete;
    ~ControlNamer();

    // The control's name; empty when it gives none (not a Windows Forms control, or one
    // without a name), when it belongs to another process or when the process cannot be
    // reached. Nullopt when the control's thread did not answer in time (busy or hung): what
    // it would have said is not known.
    std::optional<std::wstring> name_of(HWND control);

  private:
    bool reserve(size_t characters);
    // Sends the message; false when the control did not answer (in time).
    bool ask(HWND control, WPARAM characters, void* buffer, LRESULT& result);

    DWORD process_id_ = 0;
    HANDLE process_ = nullptr;
    void* buffer_ = nullptr;  // in the other process
    size_t characters_ = 0;
    UINT message_ = 0;
};

}  // namespace kps::win_controls
