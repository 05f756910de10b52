#include "bpjs/crypto.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <memory>

namespace kps::bpjs {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64_value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

Digest sha256(std::string_view data) {
    Digest digest{};
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data());
    return digest;
}

Digest hmac_sha256(std::string_view key, std::string_view message) {
    Digest digest{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(),
         &length);
    return digest;
}

std::string base64_encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        out.push_back(kAlphabet[n >> 18]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back(kAlphabet[n & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t n = byte(i) << 16;
        out.push_back(kAlphabet[n >> 18]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.append("==");
    } else if (rest == 2) {
        const std::uint32_t n = (byte(i) << 16) | (byte(i + 1) << 8);
        out.push_back(kAlphabet[n >> 18]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::expected<std::string, std::string> base64_decode(std::string_view text) {
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    const std::size_t symbols = text.size() - padding;
    for (std::size_t k = 0; k < symbols; ++k) {
        if (base64_value(static_cast<unsigned char>(text[k])) < 0)
            return std::unexpected(fmt::format("Invalid symbol {}, offset {}.",
                                               static_cast<unsigned char>(text[k]), k));
    }
    if (text.size() % 4 != 0) return std::unexpected("Invalid padding");
    std::string out;
    out.reserve(symbols / 4 * 3 + 2);
    std::uint32_t accumulator = 0;
    int held = 0;
    for (std::size_t k = 0; k < symbols; ++k) {
        accumulator = (accumulator << 6) | base64_value(static_cast<unsigned char>(text[k]));
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<char>((accumulator >> held) & 0xFF));
        }
    }
    // Bits left over after the last whole byte must be zero.
    if (held > 0 && (accumulator & ((1u << held) - 1)) != 0)
        return std::unexpected(fmt::format("Invalid last symbol {}, offset {}.",
                                           static_cast<unsigned char>(text[symbols - 1]),
                                           symbols - 1));
    return out;
}

std::expected<std::string, std::string> aes256_cbc_decrypt(std::string_view ciphertext,
                                                           const Digest& key,
                                                           const unsigned char* iv16) {
    const std::string kUnpad = "UnpadError";
    if (ciphertext.empty() || ciphertext.size() % 16 != 0) return std::unexpected(kUnpad);
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv16) != 1)
        return std::unexpected(kUnpad);
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    std::string plain(ciphertext.size(), '\0');
    int written = 0;
    if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &written,
                          reinterpret_cast<const unsigned char*>(ciphertext.data()),
                          static_cast<int>(ciphertext.size())) != 1)
        return std::unexpected(kUnpad);
    int tail = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + written,
                            &tail) != 1)
        return std::unexpected(kUnpad);
    plain.resize(static_cast<std::size_t>(written + tail));

    const auto pad = static_cast<unsigned char>(plain.back());
    if (pad < 1 || pad > 16 || pad > plain.size()) return std::unexpected(kUnpad);
    for (std::size_t k = plain.size() - pad; k < plain.size(); ++k)
        if (static_cast<unsigned char>(plain[k]) != pad) return std::unexpected(kUnpad);
    plain.resize(plain.size() - pad);
    return plain;
}

}  // namespace kps::bpjs
