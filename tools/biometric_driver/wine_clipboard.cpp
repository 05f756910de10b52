#include "wine_clipboard.h"

#include <cstdio>

#include "windows_controls.h"
#include "wine_process.h"

namespace kps::biometric_driver {

void empty_wine_clipboard(pid_t app) {
    if (!runs_under_wine(app)) return;
    auto helper = WindowsControls::open(app);
    const auto emptied = helper ? helper->clear_clipboard()
                                : std::expected<void, std::string>(std::unexpect, helper.error());
    if (!emptied) {
        std::fprintf(stderr,
                     "kps-biometric-driver: the clipboard of the application's Wine session "
                     "could not be emptied: %s\n",
                     emptied.error().c_str());
    }
}

}  // namespace kps::biometric_driver
