#include "bpjs/requests.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "bpjs/reply.h"
#include "bpjs/signing.h"
#include "bpjs/sorted_json.h"
#include "bpjs/text_encoding.h"
#include "common/http_client.h"
#include "common/log.h"
#include "common/text_excerpt.h"
#include "config/text_util.h"

namespace kps::bpjs {
namespace {

constexpr std::string_view kJson = "application/json";
constexpr std::string_view kForm = "Application/x-www-form-urlencoded";

// How one request is sent and logged.
struct Request {
    std::string_view method;
    std::string url;
    std::string_view content_type;
    std::optional<Json> body;
    // What the log lines call the request: "{label} to {address} with payload: {body}"
    // before sending a body, "{label} status: {status}, body: {body}" after the reply.
    std::string label;
    std::string_view reply_label_suffix = "";
};

std::string status_text(long status) {
    const std::string_view phrase = common::http_reason_phrase(status);
    return fmt::format("{} {}", status, phrase.empty() ? "<unknown status code>" : phrase);
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Latin-1 text as UTF-8.
std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

// The body as text, by the character set the reply declares (UTF-8 when it declares none).
std::string body_text(const common::HttpResponse& response) {
    const std::string content_type = lower(response.header("Content-Type").value_or(""));
    const auto at = content_type.find("charset=");
    if (at != std::string::npos) {
        std::string charset = content_type.substr(at + 8);
        charset = charset.substr(0, charset.find(';'));
        charset.erase(std::remove(charset.begin(), charset.end(), '"'), charset.end());
        charset.erase(std::remove(charset.begin(), charset.end(), ' '), charset.end());
        if (charset == "iso-8859-1" || charset == "latin1" || charset == "l1")
            return latin1_to_utf8(response.body);
    }
    return utf8_lossy(response.body);
}

// How much of a body a log line and an error text quote.
constexpr std::size_t kLoggedBody = 2000;
constexpr std::size_t kQuotedBody = 200;

// Whether a JSON reply has the shape of the insurer's answer at all.
bool is_envelope(const Json& reply) {
    if (!reply.is_object()) return false;
    for (const char* key : {"metaData", "metadata"}) {
        const auto meta = reply.find(key);
        if (meta != reply.end() && meta->is_object()) return true;
    }
    return reply.contains("response") || reply.contains("kode");
}

std::expected<Json, InsertSepFailure> send(const BpjsClient& client, const Request& request) {
    const std::string timestamp = bpjs_timestamp();
    auto headers = build_bpjs_headers(client, timestamp);
    if (!headers) return std::unexpected(InsertSepFailure{headers.error()});
    set_content_type(*headers, request.content_type);

    common::HttpRequest http;
    http.method = std::string(request.method);
    http.url = request.url;
    for (const auto& [name, value] : *headers) http.headers.emplace_back(lower(name), value);
    http.connect_timeout = client.connect_timeout;
    http.timeout = client.total_timeout;
    if (request.body) {
        http.body = dump_sorted(*request.body);
        common::log_out("{} to {} with payload: {}", request.label, request.url, *http.body);
    }

    auto response = common::http_send(http);
    if (!response) {
        const common::HttpError& e = response.error();
        return std::unexpected(InsertSepFailure{e.text, e.request_sent, e.timed_out});
    }
    const std::string status = status_text(response->status);
    const std::string text = body_text(*response);
    common::log_out("{}{} status: {}, body: {}", request.label, request.reply_label_suffix, status,
                    common::text_excerpt(text, kLoggedBody));

    auto reply = parse_sorted_json(text);
    auto unreadable = [&] {
        return InsertSepFailure{
            fmt::format("BPJS HTTP {}: {}", status, common::text_excerpt(text, kQuotedBody)), true};
    };
    if (!reply) return std::unexpected(unreadable());
    // A refusal that is not the insurer's envelope, or that came with a server error, is no
    // answer to what the request did.
    const bool envelope = is_envelope(*reply);
    auto judged = parse_bpjs_response(client, std::move(*reply), timestamp);
    if (!judged && !envelope) return std::unexpected(unreadable());
    if (!judged) return std::unexpected(InsertSepFailure{judged.error(), response->status >= 500});
    return std::move(*judged);
}

BpjsResult send_text(const BpjsClient& client, const Request& request) {
    auto reply = send(client, request);
    if (!reply) return std::unexpected(std::move(reply.error().text));
    return std::move(*reply);
}

BpjsResult get(const BpjsClient& client, std::string url, std::string label) {
    return send_text(client, Request{"GET", std::move(url), kJson, std::nullopt, std::move(label)});
}

}  // namespace

std::string path_segment(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(c);
        } else {
            out += fmt::format("%{:02X}", byte);
        }
    }
    return out;
}

Json fingerprint_submission(std::string_view card_number, std::string_view service_date,
                            std::string_view no_rm, std::string_view remark,
                            std::string_view default_remark) {
    // Blank as every other trimmed text: Unicode white space (no-break and ideographic spaces
    // included) counts.
    const bool blank = config::trim_unicode(remark).empty();
    Json t_sep = Json::object();
    t_sep["jnsPelayanan"] = "2";
    t_sep["jnsPengajuan"] = "2";
    t_sep["keterangan"] = std::string(blank ? default_remark : remark);
    t_sep["noKartu"] = std::string(card_number);
    t_sep["tglSep"] = std::string(service_date);
    t_sep["user"] = fmt::format("NoRM:{}", no_rm);
    Json request = Json::object();
    request["t_sep"] = std::move(t_sep);
    Json body = Json::object();
    body["request"] = std::move(request);
    return body;
}

BpjsResult get_peserta(const BpjsClient& client, std::string_view card_number,
                       std::string_view date) {
    return get(client,
               fmt::format("{}/Peserta/nokartu/{}/tglSEP/{}", client.base_url_vclaim,
                           path_segment(card_number), path_segment(date)),
               "[BPJS-HTTP] GET Peserta");
}

BpjsResult get_rujukan_fktp(const BpjsClient& client, std::string_view identifier) {
    const auto format = identifier.size() == 13 ? "{}/Rujukan/Peserta/{}" : "{}/Rujukan/{}";
    return get(client,
               fmt::format(fmt::runtime(format), client.base_url_vclaim, path_segment(identifier)),
               "[BPJS-HTTP] GET Rujukan FKTP");
}

BpjsResult get_rujukan_fkrtl(const BpjsClient& client, std::string_view identifier) {
    const auto format = identifier.size() == 13 ? "{}/Rujukan/RS/Peserta/{}" : "{}/Rujukan/RS/{}";
    return get(client,
               fmt::format(fmt::runtime(format), client.base_url_vclaim, path_segment(identifier)),
               "[BPJS-HTTP] GET Rujukan FKRTL");
}

BpjsResult get_fingerprint_status(const BpjsClient& client, std::string_view card_number,
                                  std::string_view date) {
    return get(client,
               fmt::format("{}/SEP/FingerPrint/Peserta/{}/TglPelayanan/{}", client.base_url_vclaim,
                           path_segment(card_number), path_segment(date)),
               "[BPJS-HTTP] GET Fingerprint");
}

BpjsResult get_rencana_kontrol(const BpjsClient& client, std::string_view no_surat) {
    return get(client,
               fmt::format("{}/RencanaKontrol/noSuratKontrol/{}", client.base_url_vclaim,
                           path_segment(no_surat)),
               fmt::format("[BPJS-HTTP] GET Detail Surat Kontrol ({})", no_surat));
}

std::expected<Json, InsertSepFailure> insert_sep(const BpjsClient& client, const Json& payload) {
    Json body = payload;
    if (payload.is_object() && payload.contains("request"))
        body = Json{{"request", payload.at("request")}};
    auto reply =
        send(client, Request{"POST", fmt::format("{}/SEP/2.0/insert", client.base_url_vclaim),
                             kForm, std::move(body), "[BPJS-HTTP] POST Insert SEP", " Response"});
    // The patient is told that the insurer did not answer in time, not that sending failed.
    if (!reply && reply.error().timed_out && reply.error().outcome_unknown) {
        reply.error().text =
            fmt::format("time-out: tidak ada balasan BPJS dalam {} detik ({})",
                        std::chrono::ceil<std::chrono::seconds>(client.total_timeout).count(),
                        reply.error().text);
    }
    return reply;
}

BpjsResult add_antrean(const BpjsClient& client, const Json& payload) {
    return send_text(client, Request{"POST", fmt::format("{}/antrean/add", client.base_url_antrean),
                                     kJson, payload, "[BPJS-HTTP] POST Add Antrean", " Response"});
}

BpjsResult pengajuan_fingerprint(const BpjsClient& client, std::string_view card_number,
                                 std::string_view service_date, std::string_view no_rm,
                                 std::string_view remark) {
    return send_text(
        client, Request{"POST", fmt::format("{}/Sep/pengajuanSEP", client.base_url_vclaim), kForm,
                        fingerprint_submission(card_number, service_date, no_rm, remark,
                                               kPengajuanDefaultRemark),
                        "[BPJS-HTTP] POST Pengajuan Fingerprint", " response"});
}

BpjsResult approval_fingerprint(const BpjsClient& client, std::string_view card_number,
                                std::string_view service_date, std::string_view no_rm,
                                std::string_view remark) {
    return send_text(
        client, Request{"POST", fmt::format("{}/Sep/aprovalSEP", client.base_url_vclaim), kForm,
                        fingerprint_submission(card_number, service_date, no_rm, remark,
                                               kApprovalDefaultRemark),
                        "[BPJS-HTTP] POST Approval Fingerprint", " response"});
}

}  // namespace kps::bpjs
