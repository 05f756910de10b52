#include "common/build_info.h"

namespace kps::common {

std::string_view app_version() {
    return KPS_APP_VERSION;
}

std::string_view update_platform_key() {
#if defined(_WIN32)
    return "windows-x86_64";
#else
    return "linux-x86_64";
#endif
}

}  // namespace kps::common
