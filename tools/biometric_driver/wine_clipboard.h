// The clipboard of a Wine session. A Windows program under Wine pastes from its session's own
// clipboard, which Wine fills from the X clipboard and keeps after the X owner has let go: a
// password pasted into one program stays there for every other program of the session.
#pragma once

#include <sys/types.h>

namespace kps::biometric_driver {

// Empties the clipboard of the Wine session that `app` runs in (nothing for a program that
// does not run under Wine). A failure is reported on standard error: the drive goes on.
void empty_wine_clipboard(pid_t app);

}  // namespace kps::biometric_driver
