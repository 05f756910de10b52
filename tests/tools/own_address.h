// This computer's own address on its network, for tests of what takes it as local.
#pragma once

#include <optional>
#include <string>

namespace kps::tools {

// An IPv4 address of one of this computer's interfaces other than loopback, if it has one.
std::optional<std::string> own_address();

}  // namespace kps::tools
