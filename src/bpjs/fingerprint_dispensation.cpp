#include "bpjs/fingerprint_dispensation.h"

#include <fmt/format.h>

#include "bpjs/requests.h"
#include "common/log.h"
#include "config/app_config.h"

namespace kps::bpjs {
namespace {

BpjsClient configured_client() {
    return make_bpjs_client(config::load_app_config().bpjs);
}

}  // namespace

std::expected<Json, std::string> pengajuan_fingerprint_cmd(
    std::string_view no_kartu, std::string_view tgl_sep, std::string_view no_rm,
    const std::optional<std::string>& keterangan) {
    const BpjsClient client = configured_client();
    return pengajuan_fingerprint(client, no_kartu, tgl_sep, no_rm,
                                 keterangan ? *keterangan : kPengajuanDefaultRemark);
}

std::expected<Json, std::string> approval_fingerprint_cmd(
    std::string_view no_kartu, std::string_view tgl_sep, std::string_view no_rm,
    const std::optional<std::string>& keterangan) {
    const BpjsClient client = configured_client();
    return approval_fingerprint(client, no_kartu, tgl_sep, no_rm,
                                keterangan ? *keterangan : kApprovalDefaultRemark);
}

std::expected<Json, std::string> pengajuan_approval_fingerprint_cmd(
    std::string_view no_kartu, std::string_view tgl_sep, std::string_view no_rm,
    const std::optional<std::string>& keterangan) {
    common::log_out(
        "[VESTRA-BACKEND] 🚀 Memproses Pengajuan & Approval Fingerprint BPJS untuk No. Kartu: "
        "{}, No. RM: {}",
        no_kartu, no_rm);
    const BpjsClient client = configured_client();
    return pengajuan_then_approval(client, no_kartu, tgl_sep, no_rm,
                                   keterangan ? *keterangan : kPengajuanApprovalDefaultRemark);
}

std::expected<Json, std::string> pengajuan_then_approval(const BpjsClient& client,
                                                         std::string_view no_kartu,
                                                         std::string_view tgl_sep,
                                                         std::string_view no_rm,
                                                         std::string_view remark) {
    common::log_out(
        "[BPJS-BIO] 🚀 Memulai 2-Step Dispensasi: 1. Pengajuan Fingerprint -> 2. Auto-Approval");
    const auto pengajuan = pengajuan_fingerprint(client, no_kartu, tgl_sep, no_rm, remark);
    if (pengajuan) {
        common::log_out(
            "[BPJS-BIO] ✅ Step 1 Pengajuan Fingerprint Sukses (200). Melanjutkan ke Step 2 "
            "Approval...");
    } else {
        common::log_out("[BPJS-BIO] ⚠️ Info Pengajuan: {}. Tetap mencoba eksekusi Approval...",
                        pengajuan.error());
    }
    auto approval = approval_fingerprint(client, no_kartu, tgl_sep, no_rm, remark);
    if (approval) {
        common::log_out(
            "[BPJS-BIO] 🎉 Step 2 Approval Fingerprint SUKSES! Biometrik BPJS siap digunakan.");
        return approval;
    }
    if (pengajuan) {
        common::log_err("[BPJS-BIO] ❌ Step 2 Approval gagal: {}", approval.error());
        return std::unexpected(fmt::format(
            "Pengajuan berhasil terkirim, namun Approval otomatis gagal: {}", approval.error()));
    }
    common::log_err("[BPJS-BIO] ❌ Gagal Pengajuan & Approval: {}", approval.error());
    return std::unexpected(
        fmt::format("Gagal Pengajuan & Approval Fingerprint BPJS: {}", approval.error()));
}

}  // namespace kps::bpjs
