// Enciphering arbitrary bytes the way the insurer does (AES-256-CBC, key and IV from
// SHA-256 of cons id + secret + timestamp), for replies the simulator's text-only cipher
// cannot produce: invalid UTF-8 or deliberately broken padding.
#pragma once

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <string>
#include <string_view>

namespace kps::bpjs::testing {

// `pad` false sends the bytes without PKCS#7 padding (they must fill whole blocks).
inline std::string encipher_bytes(std::string_view plain, std::string_view material,
                                  bool pad = true) {
    unsigned char key[32];
    SHA256(reinterpret_cast<const unsigned char*>(material.data()), material.size(), key);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, key);
    EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0);
    std::string out(plain.size() + 32, '\0');
    int n = 0, tail = 0;
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(plain.data()),
                      static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

}  // namespace kps::bpjs::testing
