// The kiosk window as the backend sees it: the operations that placement and focus restore
// ask of the web-view shell. Each returns false when the shell rejects it; callers ignore
// failures. From a thread other than the main loop's, an operation is queued to the loop in
// call order and returns without waiting for it to take effect.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kps::platform {

class KioskWindow {
  public:
    virtual ~KioskWindow() = default;

    virtual std::string label() const = 0;
    virtual bool set_fullscreen(bool enable) = 0;
    virtual bool set_decorations(bool enable) = 0;
    virtual bool maximize() = 0;
    virtual bool set_always_on_top(bool enable) = 0;
    virtual bool show() = 0;
    virtual bool unminimize() = 0;
    virtual bool set_focus() = 0;
    // The native (X11) window id, asked of the main loop; nullopt when it cannot be had.
    virtual std::optional<std::uint64_t> native_handle() = 0;
};

}  // namespace kps::platform
