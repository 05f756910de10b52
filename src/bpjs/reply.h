// Reading the insurer's replies: deciphering an enciphered payload and deciding whether a
// reply counts as success, and if not, which text the caller receives.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "bpjs/bpjs_client.h"
#include "common/json.h"

namespace kps::bpjs {

using common::Json;

// Deciphers an enciphered "response" text: AES-256-CBC with the SHA-256 of
// cons_id + secret_key + timestamp as key (its first 16 bytes as IV), then LZ-string
// decompression in the first form that accepts the text. Fails only on the Base64 or AES
// step ("Base64 decode error: …", "AES decrypt error: UnpadError"); text that no form
// decompresses is returned as deciphered.
std::expected<std::string, std::string> decrypt_bpjs_response(std::string_view ciphertext,
                                                              std::string_view cons_id,
                                                              std::string_view secret_key,
                                                              std::string_view timestamp);

// Judges a reply by its body: a deciphered payload, a plain object or array payload, a
// top-level "kode" 1, or a code 200, 208 or "1" are success; anything else is the error text
// "{code}: {message}". `timestamp` is the one the request was signed with.
std::expected<Json, std::string> parse_bpjs_response(const BpjsClient& client, Json reply,
                                                     std::string_view timestamp);

}  // namespace kps::bpjs
