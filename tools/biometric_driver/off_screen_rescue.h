// Bringing back an application window that Wine keeps off the X screen. Wine's X11 driver does
// not map a window that lies wholly off the screen (an application that reopens where it last
// was, on a monitor since removed), so neither the window manager nor the driver's search ever
// sees it. Windows still does: the driver's Windows helper, run in the application's own Wine,
// lists the program's top-level windows, and the main one found off the screen is moved back to
// where Wine shows it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app_helpers.h"
#include "windows_controls.h"

namespace kps::biometric_driver {

class OffScreenRescue {
  public:
    // Which of the program's windows is the one searched for.
    using Fits = std::function<bool(const WinTopLevel&)>;
    // Whether a window that fits is the program's main window, by its controls.
    using IsMain = std::function<bool(const WinWindow&)>;

    // For the windows of the program `process_name` (lower case, as platform::processes_named)
    // that `fits`; the one off the screen that `is_main` is moved to x,y. The helpers are
    // started in, and kept by, `helpers`.
    OffScreenRescue(std::string_view process_name, Fits fits, IsMain is_main, int x, int y,
                    AppHelpers& helpers);

    // One look through the helper of each process of that program on this X server: true when
    // Windows shows a window that fits, on the screen or off it. One off the screen (and not
    // minimised: Wine shows a minimised window wherever it was) whose controls make it the main
    // window is moved to x,y; Wine shows it as an X window a moment later. The program's other
    // windows are left where they are. A process whose helper does not start or answer counts as
    // showing none.
    bool look();

  private:
    std::string process_name_;
    Fits fits_;
    IsMain is_main_;
    int x_ = 0;
    int y_ = 0;
    AppHelpers& helpers_;
};

}  // namespace kps::biometric_driver
