// Signing of every request to the insurer: the time stamp, the HMAC-SHA-256 signature over
// the consumer id and the time stamp, and the header set in the order the services expect.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bpjs/bpjs_client.h"

namespace kps::bpjs {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Whole seconds since 1970-01-01 00:00:00 UTC, in decimal.
std::string bpjs_timestamp();

// Base64 of HMAC-SHA-256(secret_key, cons_id + "&" + timestamp).
std::string bpjs_signature(std::string_view cons_id, std::string_view secret_key,
                           std::string_view timestamp);

// X-Cons-ID, X-Timestamp, X-Signature, user_key, Content-Type, in this order. Fails with
// "failed to parse header value" when a value holds a control character (tab allowed).
std::expected<Headers, std::string> build_bpjs_headers(const BpjsClient& client,
                                                       std::string_view timestamp);

// Replaces the value of Content-Type where it stands, keeping the header order.
void set_content_type(Headers& headers, std::string_view value);

}  // namespace kps::bpjs
