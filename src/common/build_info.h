// Facts fixed when the kiosk is built: its version, the platform key of its installers in the
// update manifest, and the public key that update installers must be signed with.
#pragma once

#include <string_view>

namespace kps::common {

// "1.2.17" in this release; the page shows the same text.
std::string_view app_version();

// The manifest's key under "platforms" for installers of this build.
std::string_view update_platform_key();

// Base64 text of the minisign public-key file that update installers are verified against;
// empty when the build was given none. Defined alone in updater_key.cpp, so that the tests
// can link the development key in its place.
std::string_view updater_pubkey();

}  // namespace kps::common
