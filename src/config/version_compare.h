// Whether an offered release is newer than the running one.
#pragma once

#include <string_view>

namespace kps::config {

// True when `server` denotes a newer release than `current`. Leading lower-case "v"s are
// dropped, the rest is split at "."; only unsigned 64-bit decimal parts (one leading "+"
// allowed) count, other parts are skipped without leaving a gap. An empty list on either
// side gives false; otherwise the first difference decides, and on a common prefix the
// longer list is the newer.
bool compare_versions(std::string_view server, std::string_view current);

}  // namespace kps::config
