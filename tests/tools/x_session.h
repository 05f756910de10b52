// A private X display for one test program: Xvfb on a display number the server picks itself
// (so test programs running at the same time never share one), with the openbox window
// manager. DISPLAY is set for this process and every program it starts afterwards.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "child_process.h"

namespace kps::tools {

class XSession {
  public:
    // Fails with a description when Xvfb or openbox does not come up.
    static std::unique_ptr<XSession> start(std::string& error);

    const std::string& display() const { return display_; }

  private:
    XSession(ChildProcess server, std::string display)
        : server_(std::move(server)), display_(std::move(display)) {}
    ChildProcess server_;
    std::optional<ChildProcess> window_manager_;
    std::string display_;
};

}  // namespace kps::tools
