// Reading the X clipboard in tests the way any X program may: asking CLIPBOARD's owner for its
// text.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace kps::tools {

// CLIPBOARD's text as UTF8_STRING, converted onto `requestor` (a window of the test's own);
// nullopt when there is no owner or it refuses. Waits for the answer under kReadyLimit.
std::optional<std::string> clipboard_text(Display* display, Window requestor);

}  // namespace kps::tools
