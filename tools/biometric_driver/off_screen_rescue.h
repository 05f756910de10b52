// Bringing back an application window that Wine keeps off the X screen. Wine's X11 driver does
// not map a window that lies wholly off the screen (an application that reopens where it last
// was, on a monitor since removed), so neither the window manager nor the driver's search ever
// sees it. Windows still does: the driver's Windows helper, run in the application's own Wine,
// lists the program's top-level windows, and one found off the screen is moved back to where
// Wine shows it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "windows_controls.h"

namespace kps::biometric_driver {

class OffScreenRescue {
  public:
    // Which of the program's windows is the one searched for.
    using Fits = std::function<bool(const WinTopLevel&)>;

    // For the windows of the program `process_name` (lower case, as platform::processes_named)
    // that `fits`; one off the screen is moved to x,y.
    OffScreenRescue(std::string_view process_name, Fits fits, int x, int y);

    // One look through a helper for each process of that program on this X server (started at
    // its first look, kept for the later ones): true when Windows shows a window that fits, on
    // the screen or off it. Each one off the screen (and not minimised: Wine shows a minimised
    // window wherever it was) is moved to x,y; Wine shows it as an X window a moment later. A
    // process whose helper does not start or answer counts as showing none.
    bool look();

    // The helper started for process `pid`, handed over for the rest of the drive; none when
    // there is none.
    std::optional<WindowsControls> take_helper(pid_t pid);

  private:
    std::string process_name_;
    Fits fits_;
    int x_ = 0;
    int y_ = 0;
    std::map<pid_t, WindowsControls> helpers_;
};

}  // namespace kps::biometric_driver
