// The controls of a Windows application under Wine, seen and worked from inside its own Wine:
// the driver runs its Windows helper kps-win-controls (of the application's width, with the
// application's own Wine loader and Wine prefix) and talks to it over a pipe. A control is
// named as UI Automation names a Windows Forms control (its automation id). Texts reach a
// control by window message, never through the X clipboard or X key events.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kps::platform {
class PipedProgram;
}

namespace kps::biometric_driver {

struct WinControl {
    std::uint64_t handle = 0;
    std::string class_name;  // the window class, e.g. "Edit", "Button", "Static"
    std::string name;        // empty when the control gives none
    bool visible = false;
    bool enabled = false;
    bool offscreen = true;  // as UI Automation's IsOffscreen: hidden, minimised or off every screen
    // Screen coordinates of Wine's desktop.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

struct WinWindow {
    std::uint64_t handle = 0;
    bool visible = false;
    bool iconic = false;
    // False while a modal window of the application keeps it disabled; `over` is then that
    // window's title (empty when it has none or none was found).
    bool enabled = true;
    std::string over;
    std::vector<WinControl> controls;  // every descendant control
};

// A top-level window as Windows sees it, whether or not Wine shows it as an X window.
struct WinTopLevel {
    std::uint64_t handle = 0;
    bool iconic = false;
    bool on_screen = false;  // its rectangle meets Wine's screen
    // Screen coordinates of Wine's desktop.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    std::string title;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The Wine session's clipboard as a Windows program sees it.
struct WinClipboard {
    bool held = false;  // a window has it open
    int formats = 0;
    bool text = false;
    std::uint32_t sequence = 0;  // counts its changes
};

// Which program of the Wine session holds its clipboard open: a paste holds it while its text
// is fetched, so this names the program a text is fetched for.
struct WinClipboardOpener {
    // none: it is not open, or was opened without a window, which names no program.
    enum class Kind { none, app, other };
    Kind kind = Kind::none;
    std::string program;  // for `other`: its program name, as platform::program_name
};

// One helper process, for one application. Every request is bounded: a helper that does not
// answer in time is ended, and this call and every later one fail.
class WindowsControls {
  public:
    // Starts the helper for the application's process: under the Wine loader the application
    // runs as (wine_loader_of), of the same width, with the application's WINEPREFIX, this
    // process's DISPLAY, WINEDEBUG=-all and no BIOMETRIC_* variable; waits for it to be ready.
    // The helper is looked for in KPS_WIN_CONTROLS_DIR, else in this program's own folder.
    // Fails with a description when the process is not a Wine program of this user or the
    // helper does not start.
    static std::expected<WindowsControls, std::string> open(pid_t app_pid);

    WindowsControls(WindowsControls&&) noexcept;
    WindowsControls& operator=(WindowsControls&&) noexcept;
    // Asks the helper to end, gives it a moment, then ends it.
    ~WindowsControls();

    // The top-level window that Wine shows as X window `x_window`, with its controls, when it
    // belongs to the program `process_name` (lower case, without ".exe", as
    // platform::program_name). Fails when no window shows as it or it is another program's.
    std::expected<WinWindow, std::string> list(std::uint32_t x_window,
                                               std::string_view process_name);
    // The same for a top-level window named by its Windows handle (WinTopLevel::handle), which
    // need not show as an X window.
    std::expected<WinWindow, std::string> list_top_level(std::uint64_t window,
                                                         std::string_view process_name);
    // The shown or minimised top-level windows of every process of the program `process_name`
    // (as for list) in the application's Wine session, those Wine keeps off the X screen
    // included.
    std::expected<std::vector<WinTopLevel>, std::string> top_level_windows(
        std::string_view process_name);
    // Moves a top-level window to x,y, keeping its size and the window order, without
    // activating it; the application's own thread carries the move out, a moment later.
    std::expected<void, std::string> move(std::uint64_t window, int x, int y);
    // Replaces the control's text (WM_SETTEXT). The text goes to the helper on its standard
    // input only.
    std::expected<void, std::string> set_text(std::uint64_t control, std::string_view text);
    // Presses the button (BM_CLICK). A button whose handler is still busy (a modal box it
    // opened) has been pressed.
    std::expected<void, std::string> click(std::uint64_t button);
    // Posts the Enter key's press and release to the control.
    std::expected<void, std::string> press_enter(std::uint64_t control);
    // Empties the clipboard of the application's Wine session.
    std::expected<void, std::string> clear_clipboard();
    // What the clipboard of the application's Wine session shows; the helper neither opens it
    // nor takes any text from it.
    std::expected<WinClipboard, std::string> view_clipboard();
    // Who holds the session's clipboard open, against the program of the window Wine shows as
    // X window `app_window`.
    std::expected<WinClipboardOpener, std::string> clipboard_opener(std::uint32_t app_window);

  private:
    explicit WindowsControls(std::unique_ptr<platform::PipedProgram> helper);

    // Sends `parts` as one request and returns the first line of the reply.
    std::expected<std::string, std::string> ask(std::initializer_list<std::string_view> parts);
    std::expected<std::string, std::string> next_line();
    // A window and its controls from the reply that begins with `line`; `none` is the failure
    // when there is no such window, `what` names it in the others.
    std::expected<WinWindow, std::string> read_window(const std::string& none,
                                                      const std::string& what,
                                                      std::string_view process_name,
                                                      std::expected<std::string, std::string> line);
    std::expected<void, std::string> done(std::expected<std::string, std::string> reply);
    // Ends a helper that is out of step or does not answer; `why` becomes the call's failure.
    std::unexpected<std::string> give_up(std::string why);

    std::unique_ptr<platform::PipedProgram> helper_;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace kps::biometric_driver
