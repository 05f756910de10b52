#include "bpjs/crypto.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <memory>

namespace kps::bpjs {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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
    static const auto values = [] {
        std::array<std::int8_t, 256> table{};
        table.fill(-1);
        for (std::size_t i = 0; i < kAlphabet.size(); ++i)
            table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
        return table;
    }();
    const auto value_at = [&](std::size_t k) {
        return values[static_cast<unsigned char>(text[k])];
    };
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    const std::size_t symbols = text.size() - padding;
    const auto invalid_symbol = [&](std::size_t k) {
        return fmt::format("Invalid symbol {}, offset {}.", static_cast<unsigned char>(text[k]), k);
    };

    std::string out(symbols / 4 * 3 + 2, '\0');
    char* cursor = out.data();
    std::size_t k = 0;
    for (; k + 4 <= symbols; k += 4) {
        const int a = value_at(k), b = value_at(k + 1), c = value_at(k + 2), d = value_at(k + 3);
        if ((a | b | c | d) < 0) {
            for (std::size_t bad = k;; ++bad)
                if (value_at(bad) < 0) return std::unexpected(invalid_symbol(bad));
        }
        const std::uint32_t n = (a << 18) | (b << 12) | (c << 6) | d;
        *cursor++ = static_cast<char>(n >> 16);
        *cursor++ = static_cast<char>((n >> 8) & 0xFF);
        *cursor++ = static_cast<char>(n & 0xFF);
    }
    for (std::size_t bad = k; bad < symbols; ++bad)
        if (value_at(bad) < 0) return std::unexpected(invalid_symbol(bad));
    if (text.size() % 4 != 0) return std::unexpected("Invalid padding");
    // The last group: two symbols give one byte, three give two; the bits left over after the
    // last whole byte must be zero.
    const std::size_t rest = symbols - k;
    if (rest > 0) {
        std::uint32_t n = 0;
        for (std::size_t i = 0; i < rest; ++i) n = (n << 6) | value_at(k + i);
        const int spare = rest == 2 ? 4 : 2;
        if ((n & ((1u << spare) - 1)) != 0)
            return std::unexpected(fmt::format("Invalid last symbol {}, offset {}.",
                                               static_cast<unsigned char>(text[symbols - 1]),
                                               symbols - 1));
        n >>= spare;
        if (rest == 3) *cursor++ = static_cast<char>(n >> 8);
        *cursor++ = static_cast<char>(n & 0xFF);
    }
    out.resize(static_cast<std::size_t>(cursor - out.data()));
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
