// The embedded page: every file of the page build, Brotli-compressed at build time.
#pragma once

#include <span>

#include "platform/embedded_asset.h"

namespace kps::app {

std::span<const platform::EmbeddedAsset> page_assets();

}  // namespace kps::app
