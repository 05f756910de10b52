// Other programs' top-level windows on the X11 desktop, through the window manager's EWMH
// hints: listing them with what a dismissal pass needs to judge them, and the few operations
// it applies (close, minimise and lower, bring a window to the front). Every operation is a
// request: a window that has gone meanwhile, or a request the window manager refuses, is
// silently without effect.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kps::platform {

using XWindowId = std::uint64_t;

struct DesktopWindow {
    XWindowId id = 0;
    // Managed and not withdrawn: shown or minimised.
    bool visible = false;
    std::optional<pid_t> pid;  // _NET_WM_PID, when the window names its process
    std::string title;         // _NET_WM_NAME, else WM_NAME, as UTF-8
    std::string window_class;  // WM_CLASS instance and class, joined by a blank
    bool dialog_type = false;  // _NET_WM_WINDOW_TYPE holds _NET_WM_WINDOW_TYPE_DIALOG
    bool transient = false;    // WM_TRANSIENT_FOR names another window
};

// One connection to the X server named by DISPLAY, for one thread. Protocol errors (a window
// that has gone) are dropped on this connection and never reach the process's error handler.
class X11Desktop {
  public:
    // None when DISPLAY names no reachable server.
    static std::optional<X11Desktop> open();

    X11Desktop(X11Desktop&&) noexcept;
    X11Desktop& operator=(X11Desktop&&) noexcept;
    ~X11Desktop();

    // The managed top-level windows (_NET_CLIENT_LIST), in the window manager's order.
    std::vector<DesktopWindow> client_windows();

    // Asks the window to close: the Return and space keys (its default button), then the
    // window manager's close (_NET_CLOSE_WINDOW, which sends it WM_DELETE_WINDOW), then takes
    // it out of sight by iconifying it.
    void close_window(XWindowId window);
    // Iconifies the window and lowers it to the bottom of the stack.
    void minimize_and_lower(XWindowId window);
    // Shows (de-iconifies) the window, makes it keep-above, activates and raises it, then
    // clears keep-above again.
    void bring_to_front(XWindowId window);

    // Sends every queued request to the server and waits until it has handled them.
    void sync();

  private:
    struct Connection;
    explicit X11Desktop(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

}  // namespace kps::platform
