#include "bpjs/reply.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "bpjs/crypto.h"
#include "bpjs/lz_string.h"
#include "bpjs/sorted_json.h"
#include "bpjs/text_encoding.h"
#include "common/log.h"
#include "config/text_util.h"

namespace kps::bpjs {
namespace {

// The value at metaData/<key>, or at metadata/<key> only when the first path does not exist.
const Json* meta_member(const Json& reply, std::string_view key) {
    if (!reply.is_object()) return nullptr;
    for (const char* meta : {"metaData", "metadata"}) {
        const auto found = reply.find(meta);
        if (found == reply.end() || !found->is_object()) continue;
        const auto member = found->find(key);
        if (member != found->end()) return &*member;
    }
    return nullptr;
}

std::optional<std::string> meta_text(const Json& reply, std::string_view key) {
    const Json* value = meta_member(reply, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// An integer that fits in signed 64 bits; 0 for anything else.
std::int64_t integer_value(const Json* value) {
    if (!value) return 0;
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<std::int64_t>();
    if (value->is_number_unsigned()) {
        const auto unsigned_value = value->get<std::uint64_t>();
        if (unsigned_value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(unsigned_value);
    }
    return 0;
}

bool kode_is_one(const Json& reply) {
    if (!reply.is_object()) return false;
    const auto kode = reply.find("kode");
    if (kode == reply.end()) return false;
    if (kode->is_string()) return kode->get_ref<const std::string&>() == "1";
    return kode->is_number_integer() && integer_value(&*kode) == 1;
}

}  // namespace

std::expected<std::string, std::string> decrypt_bpjs_response(std::string_view ciphertext,
                                                              std::string_view cons_id,
                                                              std::string_view secret_key,
                                                              std::string_view timestamp) {
    std::string material(cons_id);
    material += secret_key;
    material += timestamp;
    const Digest key = sha256(material);

    auto bytes = base64_decode(config::trim_unicode(ciphertext));
    if (!bytes) return std::unexpected("Base64 decode error: " + bytes.error());
    auto plain = aes256_cbc_decrypt(*bytes, key, key.data());
    if (!plain) return std::unexpected("AES decrypt error: " + plain.error());

    const std::string deciphered = utf8_lossy(*plain);
    std::string copy = deciphered;
    for (char& c : copy)
        if (c == ' ') c = '+';
    if (auto text = lz_decompress_uri_component(copy)) return std::move(*text);
    if (auto text = lz_decompress_base64(copy)) return std::move(*text);
    if (auto text = lz_decompress_raw(utf8_to_utf16(copy))) return std::move(*text);
    return deciphered;
}

std::expected<Json, std::string> parse_bpjs_response(const BpjsClient& client, Json reply,
                                                     std::string_view timestamp) {
    const std::string code_text = meta_text(reply, "code").value_or("");
    const std::string message = meta_text(reply, "message").value_or("No message");

    if (reply.is_object()) {
        const auto response = reply.find("response");
        if (response != reply.end() && response->is_string()) {
            auto plain = decrypt_bpjs_response(response->get_ref<const std::string&>(),
                                               client.cons_id, client.secret_key, timestamp);
            if (plain) {
                auto parsed = parse_sorted_json(*plain);
                common::log_out("[BPJS-CRYPTO] ✅ Berhasil dekripsi response: {}", *plain);
                Json envelope = Json::object();
                envelope["metaData"] =
                    Json{{"code", code_text.empty() ? "200" : code_text}, {"message", message}};
                envelope["response"] = parsed ? std::move(*parsed) : Json(std::move(*plain));
                return envelope;
            }
            common::log_err("[BPJS-CRYPTO] ❌ Gagal dekripsi response: {}", plain.error());
        }
        if (response != reply.end() && (response->is_array() || response->is_object()))
            return reply;
    }

    if (kode_is_one(reply)) return Json{{"response", std::move(reply)}};

    const std::int64_t code_number = integer_value(meta_member(reply, "code"));
    if (code_text == "200" || code_text == "208" || code_number == 200 || code_number == 208)
        return reply;
    if (code_text.empty()) {
        if (reply.is_object() && reply.contains("response")) return reply;
    } else if (code_text == "1") {
        return reply;
    }
    return std::unexpected(code_text + ": " + message);
}

}  // namespace kps::bpjs
