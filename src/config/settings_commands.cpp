#include "config/settings_commands.h"

#include "common/log.h"
#include "config/app_config_json.h"
#include "config/config_store.h"
#include "config/text_util.h"

namespace kps::config {

AppConfig get_app_config() {
    common::log_out("[VESTRA-BACKEND] Membaca konfigurasi aplikasi...");
    return load_app_config();
}

std::expected<void, std::string> save_app_config(const AppConfig& config) {
    common::log_out("[VESTRA-BACKEND] Menyimpan konfigurasi aplikasi baru...");
    return write_config_enc(config);
}

std::expected<AppConfig, std::string> import_config_json(std::string_view json_content) {
    common::log_out("[VESTRA-BACKEND] 📥 Mengimpor konfigurasi dari berkas JSON...");
    auto config = parse_app_config_text(json_content);
    if (!config) return std::unexpected("Format berkas JSON tidak valid: " + config.error());
    if (auto stored = write_config_enc(*config); !stored) return std::unexpected(stored.error());
    common::log_out("[VESTRA-BACKEND] ✅ Berhasil mengimpor dan mengenkripsi konfigurasi baru!");
    return config;
}

bool check_app_configured() {
    const AppConfig config = load_app_config();
    const auto filled = [](std::string_view text) { return !trim_unicode(text).empty(); };
    return filled(config.database.host) && config.database.host != "localhost" &&
           filled(config.database.user) && filled(config.database.database) &&
           filled(config.bpjs.cons_id);
}

}  // namespace kps::config
