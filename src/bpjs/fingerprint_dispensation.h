// Fingerprint dispensation: when a participant cannot be verified biometrically, the hospital
// asks the insurer to issue the SEP without it (request) and approves that request.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "bpjs/bpjs_client.h"
#include "common/json.h"

namespace kps::bpjs {

using common::Json;

// The remark of a call that gives none.
inline constexpr std::string_view kPengajuanApprovalDefaultRemark =
    "Pengajuan & Approval SEP Finger oleh Kerovana Sulvaki (Gagal Verifikasi FRISTA & "
    "Fingerprint)";

// Bodies of the three commands: each loads the configuration and builds its own client.
std::expected<Json, std::string> pengajuan_fingerprint_cmd(
    std::string_view no_kartu, std::string_view tgl_sep, std::string_view no_rm,
    const std::optional<std::string>& keterangan);
std::expected<Json, std::string> approval_fingerprint_cmd(
    std::string_view no_kartu, std::string_view tgl_sep, std::string_view no_rm,
    const std::optional<std::string>& keterangan);
std::expected<Json, std::string> pengajuan_approval_fingerprint_cmd(
    std::string_view no_kartu, std::string_view tgl_sep, std::string_view no_rm,
    const std::optional<std::string>& keterangan);

// The request followed, whatever its outcome, by the approval; replies with the approval.
std::expected<Json, std::string> pengajuan_then_approval(const BpjsClient& client,
                                                         std::string_view no_kartu,
                                                         std::string_view tgl_sep,
                                                         std::string_view no_rm,
                                                         std::string_view remark);

}  // namespace kps::bpjs
