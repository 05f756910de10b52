// One file of the page as the program carries it: its key (a path with a leading "/"), its
// Brotli-compressed bytes and the size they decompress to. Identical files share one blob.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace kps::platform {

struct EmbeddedAsset {
    std::string_view key;
    std::span<const unsigned char> blob;
    std::size_t plain_size = 0;
};

}  // namespace kps::platform
