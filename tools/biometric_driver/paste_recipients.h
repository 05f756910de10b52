// Which X clients take a paste meant for the application. A native program asks for the
// clipboard itself; a Windows program under Wine never does: its paste is asked of the X server
// by the clipboard thread of its Wine session's explorer.exe (the desktop process that Wine
// starts for each prefix and user), from a window of that process.
#pragma once

#include <sys/types.h>

namespace kps::biometric_driver {

// True when `requestor` (the process of a client asking for the clipboard) is the
// application's process `app`, or, when `app` runs under Wine, the explorer.exe of the same
// Wine session: a Wine process of the same user whose Wine prefix (WINEPREFIX, else
// $HOME/.wine, compared as the same folder on disk) is the application's. A process whose
// details cannot be read never counts.
bool takes_pastes_for(pid_t app, pid_t requestor);

}  // namespace kps::biometric_driver
