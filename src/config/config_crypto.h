// The text form of config.enc: the configuration text enciphered with AES-256-CBC (PKCS#7
// padding) under a key and IV derived from the build's configuration passphrase (SHA-256:
// the digest is the key, its second half the IV), written as one line of standard Base64.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace kps::config {

std::string encrypt_config_text(std::string_view text);

// Fails with "Base64 decode error: …", "AES decrypt error: Unpad Error" or
// "UTF-8 decode error: …".
std::expected<std::string, std::string> decrypt_config_text(std::string_view text);

}  // namespace kps::config
