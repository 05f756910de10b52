// Verification of minisign signatures (Ed25519), the trust anchor for update installers.
// Both signature forms are accepted: legacy ("Ed", the message itself is signed) and
// prehashed ("ED", its BLAKE2b-512 digest is signed). The trusted comment's global signature
// is checked too, so a signature line cannot be paired with a forged comment.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace kps::common {

struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

// Reads a public key given as a minisign public-key file (comment line, then the key line),
// as the Base64 text of such a file, or as the key line itself.
std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view text);

// Verifies `message` against the text of a .minisig file.
std::expected<void, std::string> verify_minisign(const MinisignPublicKey& key,
                                                 std::string_view signature_file,
                                                 std::string_view message);

}  // namespace kps::common
