// The Windows helpers (windows_controls.h) of one program's processes during a drive: each is
// started at its process's first need and kept for the later looks, and the drive takes over
// the one of the application it drives.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <vector>

#include "windows_controls.h"

namespace kps::biometric_driver {

class AppHelpers {
  public:
    // The helper of process `pid`, started now when there is none; nullptr when it does not
    // start.
    WindowsControls* of(pid_t pid);
    // Forgets the helper of `pid` (it failed); the next `of` starts another.
    void drop(pid_t pid);
    // Forgets the helpers of processes that are not in `running`.
    void keep_only(const std::vector<pid_t>& running);
    // The helper of `pid`, handed over; none when there is none.
    std::optional<WindowsControls> take(pid_t pid);

  private:
    std::map<pid_t, WindowsControls> helpers_;
};

}  // namespace kps::biometric_driver
