// The asset tables built from tests/fixtures: a small sample page and the bridge scenario.
#pragma once

#include <span>

#include "platform/embedded_asset.h"

namespace kps::tests {

std::span<const platform::EmbeddedAsset> fixture_page();
std::span<const platform::EmbeddedAsset> bridge_page();

}  // namespace kps::tests
