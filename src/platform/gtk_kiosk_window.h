// The GTK window "main" as the backend's KioskWindow. Usable from any thread: on the main
// thread an operation takes effect at once; elsewhere it is queued to the event loop in call
// order and returns without waiting (the native id alone waits for the loop's answer).
#pragma once

#include <gtk/gtk.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/kiosk_window.h"

namespace kps::platform {

class GtkKioskWindow final : public KioskWindow,
                             public std::enable_shared_from_this<GtkKioskWindow> {
  public:
    GtkKioskWindow(std::string label, GtkWindow* window);

    // Main thread: the window is gone; later operations report failure.
    void forget();

    std::string label() const override { return label_; }
    bool set_fullscreen(bool enable) override;
    bool set_decorations(bool enable) override;
    bool maximize() override;
    bool set_always_on_top(bool enable) override;
    bool show() override;
    bool unminimize() override;
    bool set_focus() override;
    std::optional<std::uint64_t> native_handle() override;

  private:
    bool apply(std::function<void(GtkWindow*)> operation);

    const std::string label_;
    GtkWindow* window_;  // touched on the main thread only
    std::atomic<bool> alive_{true};
};

}  // namespace kps::platform
