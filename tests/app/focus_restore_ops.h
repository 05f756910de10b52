// The window operations of a focus restore, as a RecordingWindow lists them.
#pragma once

#include <string>
#include <vector>

namespace kps::app::testing {

inline const std::vector<std::string> kKioskRestoreOps = {"native_handle",
                                                          "show",
                                                          "unminimize",
                                                          "set_fullscreen(true)",
                                                          "set_decorations(false)",
                                                          "set_always_on_top(true)",
                                                          "set_focus",
                                                          "set_always_on_top(false)",
                                                          "set_focus"};
inline const std::vector<std::string> kWindowedRestoreOps = {"native_handle", "show", "unminimize",
                                                             "maximize", "set_focus"};

}  // namespace kps::app::testing
