// Decompression of the embedded page blobs (RFC 7932 Brotli streams).
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

namespace kps::platform {

// Decompresses a whole stream whose plain size is known in advance.
std::expected<std::string, std::string> brotli_decompress(std::span<const unsigned char> blob,
                                                          std::size_t plain_size);

}  // namespace kps::platform
