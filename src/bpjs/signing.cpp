#include "bpjs/signing.h"

#include <chrono>

#include "bpjs/crypto.h"

namespace kps::bpjs {
namespace {

bool valid_header_value(std::string_view value) {
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
    }
    return true;
}

}  // namespace

std::string bpjs_timestamp() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::floor<std::chrono::seconds>(now).count());
}

std::string bpjs_signature(std::string_view cons_id, std::string_view secret_key,
                           std::string_view timestamp) {
    std::string message(cons_id);
    message += '&';
    message += timestamp;
    const Digest digest = hmac_sha256(secret_key, message);
    return base64_encode(
        std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::expected<Headers, std::string> build_bpjs_headers(const BpjsClient& client,
                                                       std::string_view timestamp) {
    const std::string signature = bpjs_signature(client.cons_id, client.secret_key, timestamp);
    const std::pair<std::string_view, std::string_view> signed_values[] = {
        {"X-Cons-ID", client.cons_id},
        {"X-Timestamp", timestamp},
        {"X-Signature", signature},
        {"user_key", client.user_key},
    };
    Headers headers;
    for (const auto& [name, value] : signed_values) {
        if (!valid_header_value(value)) return std::unexpected("failed to parse header value");
        headers.emplace_back(name, value);
    }
    headers.emplace_back("Content-Type", "application/json");
    return headers;
}

void set_content_type(Headers& headers, std::string_view value) {
    for (auto& [name, current] : headers)
        if (name == "Content-Type") current = value;
}

}  // namespace kps::bpjs
