#include "platform/brotli_blob.h"

#include <brotli/decode.h>

namespace kps::platform {

std::expected<std::string, std::string> brotli_decompress(std::span<const unsigned char> blob,
                                                          std::size_t plain_size) {
    std::string plain(plain_size, '\0');
    size_t decoded = plain_size;
    const BrotliDecoderResult result = BrotliDecoderDecompress(
        blob.size(), blob.data(), &decoded, reinterpret_cast<uint8_t*>(plain.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != plain_size) {
        return std::unexpected("embedded asset does not decompress");
    }
    return plain;
}

}  // namespace kps::platform
