// The cryptographic primitives of the insurer's protocol, on OpenSSL: SHA-256, HMAC-SHA-256,
// standard Base64 and AES-256-CBC with PKCS#7 padding.
#pragma once

#include <array>
#include <expected>
#include <string>
#include <string_view>

namespace kps::bpjs {

using Digest = std::array<unsigned char, 32>;

Digest sha256(std::string_view data);
Digest hmac_sha256(std::string_view key, std::string_view message);

// Standard Base64 (RFC 4648) with "=" padding.
std::string base64_encode(std::string_view bytes);
// Strict standard Base64: length a multiple of four, padding only at the end, no stray
// trailing bits. The error describes the first fault.
std::expected<std::string, std::string> base64_decode(std::string_view text);

// AES-256-CBC decryption followed by a PKCS#7 padding check. The error is "UnpadError" for
// any length or padding fault (wrong key included, which shows as bad padding).
std::expected<std::string, std::string> aes256_cbc_decrypt(std::string_view ciphertext,
                                                           const Digest& key,
                                                           const unsigned char* iv16);

}  // namespace kps::bpjs
