#include "config/config_crypto.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <memory>
#include <optional>

#include "config/build_settings.h"
#include "config/text_util.h"

namespace kps::config {
namespace {

struct KeyMaterial {
    std::array<unsigned char, 32> key;
    std::array<unsigned char, 16> iv;
};

const KeyMaterial& key_material() {
    static const KeyMaterial material = [] {
        KeyMaterial m{};
        SHA256(reinterpret_cast<const unsigned char*>(build::kConfigPassphrase.data()),
               build::kConfigPassphrase.size(), m.key.data());
        std::copy(m.key.begin() + 16, m.key.end(), m.iv.begin());
        return m;
    }();
    return material;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Runs AES-256-CBC over `in` without padding handling of its own.
std::string run_cipher(std::string_view in, bool encrypt) {
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const auto& m = key_material();
    EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, m.key.data(), m.iv.data(),
                      encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    std::string out(in.size() + 16, '\0');
    int written = 0;
    EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                     reinterpret_cast<const unsigned char*>(in.data()),
                     static_cast<int>(in.size()));
    int tail = 0;
    EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &tail);
    out.resize(static_cast<size_t>(written + tail));
    return out;
}

int base64_value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Standard Base64 with its padding, nothing else: every character from the alphabet, "="
// only as the padding that the length needs, and the unused low bits of the last symbol zero.
std::expected<std::string, std::string> decode_base64_strict(std::string_view text) {
    size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    const size_t symbols = text.size() - padding;
    for (size_t i = 0; i < symbols; ++i) {
        if (base64_value(static_cast<unsigned char>(text[i])) < 0) {
            return std::unexpected(fmt::format("Invalid symbol {}, offset {}.",
                                               static_cast<unsigned char>(text[i]), i));
        }
    }
    if (text.size() % 4 != 0) return std::unexpected(std::string("Invalid input length."));
    if (padding > 0 && symbols % 4 < 2) return std::unexpected(std::string("Invalid padding"));

    std::string out;
    out.reserve(symbols / 4 * 3 + 2);
    std::uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < symbols; ++i) {
        acc = (acc << 6) |
              static_cast<std::uint32_t>(base64_value(static_cast<unsigned char>(text[i])));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) {
        const size_t last = symbols - 1;
        return std::unexpected(fmt::format("Invalid last symbol {}, offset {}.",
                                           static_cast<unsigned char>(text[last]), last));
    }
    return out;
}

std::string encode_base64(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(length));
    return out;
}

}  // namespace

std::string encrypt_config_text(std::string_view text) {
    const size_t pad = 16 - text.size() % 16;
    std::string padded(text);
    padded.append(pad, static_cast<char>(pad));
    return encode_base64(run_cipher(padded, true));
}

std::expected<std::string, std::string> decrypt_config_text(std::string_view text) {
    auto bytes = decode_base64_strict(trim_unicode(text));
    if (!bytes) return std::unexpected("Base64 decode error: " + bytes.error());
    const std::string unpad_error = "AES decrypt error: Unpad Error";
    if (bytes->empty() || bytes->size() % 16 != 0) return std::unexpected(unpad_error);
    std::string plain = run_cipher(*bytes, false);
    const auto t = static_cast<unsigned char>(plain.back());
    if (t < 1 || t > 16) return std::unexpected(unpad_error);
    for (size_t i = plain.size() - t; i < plain.size(); ++i) {
        if (static_cast<unsigned char>(plain[i]) != t) return std::unexpected(unpad_error);
    }
    plain.resize(plain.size() - t);
    if (auto fault = utf8_fault(plain)) return std::unexpected("UTF-8 decode error: " + *fault);
    return plain;
}

}  // namespace kps::config
