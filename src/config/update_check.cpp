#include "config/update_check.h"

#include <fmt/format.h>

#include "common/build_info.h"
#include "common/http_client.h"
#include "common/log.h"
#include "config/app_config_json.h"
#include "config/version_compare.h"

namespace kps::config {

using common::Json;

void to_json(Json& j, const UpdateCheckResult& r) {
    j = Json{{"success", r.success},
             {"version", r.version},
             {"notes", r.notes},
             {"pub_date", r.pub_date},
             {"current_version", r.current_version},
             {"is_update_available", r.is_update_available},
             {"download_url", r.download_url},
             {"raw_response", r.raw_response}};
}

UpdateCheckResult read_manifest(const Json& manifest, std::string current_version) {
    UpdateCheckResult result;
    result.current_version = std::move(current_version);
    result.version = common::string_at(manifest, "version").value_or("");
    result.notes = common::string_at(manifest, "notes").value_or("");
    result.pub_date = common::string_at(manifest, "pub_date").value_or("");
    if (manifest.is_object()) {
        const auto platforms = manifest.find("platforms");
        if (platforms != manifest.end() && platforms->is_object()) {
            const auto entry = platforms->find(std::string(common::update_platform_key()));
            if (entry != platforms->end()) {
                result.download_url = common::string_at(*entry, "url").value_or("");
            }
        }
    }
    result.is_update_available =
        !result.version.empty() && compare_versions(result.version, result.current_version);
    return result;
}

std::expected<UpdateCheckResult, std::string> test_updater_endpoint(const std::string& url) {
    common::log_out("[VESTRA-BACKEND] 🌐 Menguji koneksi updater ke {}...", url);
    auto response = common::http_send({.url = url, .timeout = std::chrono::seconds(10)});
    if (!response) {
        const auto& error = response.error();
        if (error.kind == common::HttpError::Kind::Body) {
            return std::unexpected("Gagal membaca respons server: " + error.text);
        }
        return std::unexpected("Tidak dapat menghubungi server update: " + error.text);
    }
    if (response->status < 200 || response->status > 299) {
        return std::unexpected(fmt::format("Server mengembalikan status HTTP {}: {}",
                                           response->status,
                                           common::http_reason_phrase(response->status)));
    }
    std::string body = response->text();
    const auto manifest = parse_json_text(body);
    if (!manifest) {
        return std::unexpected("Format file latest.json tidak valid (bukan JSON): " +
                               manifest.error());
    }
    UpdateCheckResult result = read_manifest(*manifest, std::string(common::app_version()));
    common::log_out(
        "[VESTRA-BACKEND] ✅ Cek update sukses: Server v{} | Saat ini v{} | Download URL: {}",
        result.version, result.current_version, result.download_url);
    result.raw_response = std::move(body);
    return result;
}

}  // namespace kps::config
