// Backend-to-page events ("updater-progress", ...): the running application through which
// a command sends an event to every page. Delivery happens on the main loop.
#pragma once

#include <string>

#include "common/json.h"

namespace kps::platform {

class AppEvents {
  public:
    virtual ~AppEvents() = default;
    virtual void emit(const std::string& event, const common::Json& payload) = 0;
};

}  // namespace kps::platform
