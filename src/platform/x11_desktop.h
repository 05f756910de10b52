// Other programs' top-level windows on the X11 desktop, through the window manager's EWMH
// hints: listing them with what the kiosk and the biometric driver need to judge them, the
// operations they apply (close, minimise and lower, restore, keep above, activate, move and
// resize, bring to the front), and synthetic pointer and key input (XTest). Every operation is
// a request: a window that has gone meanwhile, or a request the window manager refuses, is
// silently without effect.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kps::platform {

namespace x11 {
struct Connection;
}

using XWindowId = std::uint64_t;

struct DesktopWindow {
    XWindowId id = 0;
    // Managed and not withdrawn: shown or minimised.
    bool visible = false;
    bool iconic = false;       // WM_STATE iconic: minimised
    bool viewable = false;     // mapped with all its ancestors: on the screen now
    bool hidden = false;       // _NET_WM_STATE_HIDDEN: the window manager keeps it out of sight
    bool keep_above = false;   // _NET_WM_STATE_ABOVE
    std::optional<pid_t> pid;  // _NET_WM_PID, when the window names its process
    std::string title;         // _NET_WM_NAME, else WM_NAME, as UTF-8
    std::string window_class;  // WM_CLASS instance and class, joined by a blank
    bool dialog_type = false;  // _NET_WM_WINDOW_TYPE holds _NET_WM_WINDOW_TYPE_DIALOG
    bool transient = false;    // WM_TRANSIENT_FOR names another window
};

// A window's area on the screen, in root-window coordinates.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// Keysyms of the keys the biometric driver presses.
namespace keysym {
inline constexpr std::uint32_t kTab = 0xff09;
inline constexpr std::uint32_t kReturn = 0xff0d;
inline constexpr std::uint32_t kBackSpace = 0xff08;
inline constexpr std::uint32_t kControl = 0xffe3;  // Control_L
inline constexpr std::uint32_t kShift = 0xffe1;    // Shift_L
inline constexpr std::uint32_t kHome = 0xff50;
inline constexpr std::uint32_t kEnd = 0xff57;
inline constexpr std::uint32_t kA = 0x0061;
inline constexpr std::uint32_t kV = 0x0076;
}  // namespace keysym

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
    // The same, topmost first (_NET_CLIENT_LIST_STACKING read from its top).
    std::vector<DesktopWindow> client_windows_top_first();
    // The window as it is now; none once it has gone.
    std::optional<DesktopWindow> describe(XWindowId window);
    // The window's outer rectangle in root coordinates: its inside with the frame the window
    // manager draws around it (_NET_FRAME_EXTENTS), as a window rectangle is on Windows; none
    // once it has gone.
    std::optional<WindowRect> outer_rect(XWindowId window);
    // _NET_ACTIVE_WINDOW, when one is active.
    std::optional<XWindowId> active_window();
    ScreenSize screen_size() const;
    // True when `window` is what shows at x, y of the screen: the topmost top-level window
    // there (a frame the window manager drew around it included) is the window or holds it.
    bool topmost_at(XWindowId window, int x, int y);

    // A UTF-8 text property of the window, by its name: a note that any program on the display
    // may leave on a window and read again while the window lives. None when absent.
    std::optional<std::string> text_property(XWindowId window, std::string_view name);
    void set_text_property(XWindowId window, std::string_view name, std::string_view value);

    // Asks the window to close: the Return and space keys (its default button), then the
    // window manager's close (_NET_CLOSE_WINDOW, which sends it WM_DELETE_WINDOW), then takes
    // it out of sight by iconifying it.
    void close_window(XWindowId window);
    // Clears keep-above, iconifies the window and lowers it to the bottom of the stack.
    void minimize_and_lower(XWindowId window);
    // Shows (de-iconifies) the window, makes it keep-above, activates and raises it, then
    // clears keep-above again.
    void bring_to_front(XWindowId window);

    // The window manager's close (_NET_CLOSE_WINDOW, which sends it WM_DELETE_WINDOW) alone;
    // it does not wait for the window, so a hung one cannot hold the caller.
    void request_close(XWindowId window);
    // Shows a minimised window again (maps it, which de-iconifies a managed window).
    void restore(XWindowId window);
    // Sets or clears keep-above (_NET_WM_STATE_ABOVE).
    void set_keep_above(XWindowId window, bool above);
    // Activates the window (_NET_ACTIVE_WINDOW) and raises it.
    void activate(XWindowId window);
    // Moves the window's outer rectangle to x, y (top-left corner) and, when given, gives it
    // `outer_size`, frame included (_NET_MOVERESIZE_WINDOW).
    void move_resize(XWindowId window, int x, int y, std::optional<ScreenSize> outer_size);

    // XTest input, as if from the keyboard and mouse: it goes to whatever window is under
    // the pointer or holds the focus.
    void move_pointer(int x, int y);
    void left_button(bool down);
    // Presses the keys in order and releases them in reverse (a chord such as Control+V).
    void press_keys(std::initializer_list<std::uint32_t> keysyms);

    // Sends every queued request to the server and waits until it has handled them.
    void sync();

  private:
    explicit X11Desktop(std::unique_ptr<x11::Connection> connection);
    std::unique_ptr<x11::Connection> connection_;
};

}  // namespace kps::platform
