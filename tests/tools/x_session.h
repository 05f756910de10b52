// A private X display with a window manager, for tests of window management: Xvfb on a display
// number the server picks itself (so test programs running at the same time never share one),
// with openbox. DISPLAY is set for this process and every program it starts afterwards, and
// put back when the session ends.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "running_process.h"
#include "scoped_env.h"

namespace kps::tools {

class XSession {
  public:
    // Fails with a description when Xvfb or openbox does not come up.
    static std::unique_ptr<XSession> start(std::string& error);

    const std::string& display() const { return display_; }

  private:
    XSession() = default;
    kps::testing::ScopedEnv env_;
    std::optional<RunningProcess> server_;
    std::optional<RunningProcess> window_manager_;
    std::string display_;
};

}  // namespace kps::tools
