// The requests the kiosk sends to the insurer's VClaim and Antrean services. Each one is
// signed, sent, logged and judged by parse_bpjs_response; the result is the judged reply or
// an error text (a header fault, the HTTP client's failure text, "BPJS HTTP {status}: {body}"
// for a body that is not JSON, or the insurer's "{code}: {message}"). A body quoted in a text
// or a log line is cut to a readable length and carries no control characters.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "bpjs/bpjs_client.h"
#include "common/json.h"

namespace kps::bpjs {

using common::Json;
using BpjsResult = std::expected<Json, std::string>;

// Default remarks of the two fingerprint dispensation requests when the caller's is blank.
inline constexpr std::string_view kPengajuanDefaultRemark =
    "Pengajuan SEP Finger oleh Kerovana Sulvaki (Gagal Verifikasi FRISTA & Fingerprint)";
inline constexpr std::string_view kApprovalDefaultRemark =
    "Aproval FingerPrint karena Gagal FP melalui Kerovana Pasien Sulvaki";

BpjsResult get_peserta(const BpjsClient& client, std::string_view card_number,
                       std::string_view date);
// A 13-byte identifier is taken as a card number, any other as a referral number.
BpjsResult get_rujukan_fktp(const BpjsClient& client, std::string_view identifier);
BpjsResult get_rujukan_fkrtl(const BpjsClient& client, std::string_view identifier);
BpjsResult get_fingerprint_status(const BpjsClient& client, std::string_view card_number,
                                  std::string_view date);
BpjsResult get_rencana_kontrol(const BpjsClient& client, std::string_view no_surat);
// Why an SEP insert failed.
struct InsertSepFailure {
    std::string text;
    // The request went out and no reply could be read as the insurer's answer (a time-out
    // after sending, a connection closed or reset, HTTP 5xx, a body cut short or not the
    // insurer's envelope): the SEP may have been issued.
    bool outcome_unknown = false;
    // The client's time-out ended the request.
    bool timed_out = false;
};

// Sends only the payload's "request" member when it has one, else the payload.
std::expected<Json, InsertSepFailure> insert_sep(const BpjsClient& client, const Json& payload);
BpjsResult add_antrean(const BpjsClient& client, const Json& payload);
BpjsResult pengajuan_fingerprint(const BpjsClient& client, std::string_view card_number,
                                 std::string_view service_date, std::string_view no_rm,
                                 std::string_view remark);
BpjsResult approval_fingerprint(const BpjsClient& client, std::string_view card_number,
                                std::string_view service_date, std::string_view no_rm,
                                std::string_view remark);

// The body of both dispensation requests; a blank remark is replaced by `default_remark`.
Json fingerprint_submission(std::string_view card_number, std::string_view service_date,
                            std::string_view no_rm, std::string_view remark,
                            std::string_view default_remark);

// `value` written as one path segment: everything but unreserved characters percent-encoded,
// so that a "/", "?" or "#" in a card or letter number cannot change the address.
std::string path_segment(std::string_view value);

}  // namespace kps::bpjs
