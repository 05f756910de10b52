// The build's updater key, alone in this file: a test program links its own definition (the
// development key) ahead of this library, and the linker then never takes this one.
#include "common/build_info.h"

namespace kps::common {

std::string_view updater_pubkey() {
    return KPS_UPDATER_PUBKEY;
}

}  // namespace kps::common
