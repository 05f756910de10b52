#include "config/app_config.h"
#include "config/build_settings.h"
#include "platform/documents_folder.h"

namespace kps::config {

std::string_view biometric_methods_name(BiometricMethods methods) {
    switch (methods) {
        case BiometricMethods::Both:
            return "both";
        case BiometricMethods::Frista:
            return "frista";
        case BiometricMethods::Fingerprint:
            return "fingerprint";
        case BiometricMethods::None:
            return "none";
    }
    return "both";
}

std::string default_base_url_vclaim() {
    return std::string(build::kInsurerHost) + "/vclaim-rest";
}

std::string default_base_url_antrean() {
    return std::string(build::kInsurerHost) + "/antreanrs";
}

std::string default_update_manifest_url() {
    return std::string(build::kUpdateManifestUrl);
}

std::string default_pin() {
    return std::string(build::kDefaultPin);
}

std::string default_sep_pdf_dir() {
    return (platform::documents_folder() / "SEP").string();
}

std::string fallback_kode_ppk() {
    return std::string(build::kFallbackKodePpk);
}

std::string fallback_phone_number() {
    return std::string(build::kFallbackPhoneNumber);
}

UpdaterConfig default_updater_config() {
    return UpdaterConfig{.enabled = true,
                         .server_url = default_update_manifest_url(),
                         .auto_check = true,
                         .force_update = true};
}

SecurityConfig default_security_config() {
    return SecurityConfig{.admin_pin = default_pin(), .officer_pin = default_pin()};
}

AppConfig default_app_config() {
    AppConfig config;
    config.database = DatabaseConfig{
        .host = "localhost", .port = 3306, .user = "", .password = "", .database = ""};
    config.bpjs = BpjsConfig{.cons_id = "",
                             .secret_key = "",
                             .user_key = "",
                             .base_url_vclaim = default_base_url_vclaim(),
                             .base_url_antrean = default_base_url_antrean()};
    config.satusehat = SatuSehatConfig{
        .host_hybrid_web = "", .port_web = "80", .hybrid_web = "webapps", .default_agent_nik = ""};
    config.hospital = HospitalProfile{.name = "Kerovana Pasien Sulvaki",
                                      .address = "",
                                      .city = "",
                                      .province = "",
                                      .phone = "",
                                      .email = "",
                                      .kiosk_id = "KIOSK-01",
                                      .auto_print_barcode = true,
                                      .show_print_button = true,
                                      .location = "kps",
                                      .logo = "/logo-hospital.png"};
    config.biometric = BiometricConfig{
        .url_aplikasi_frista = "C:\\frista\\frista.exe",
        .url_aplikasi_fingerprint =
            "C:\\Program Files (x86)\\Aplikasi Sidik Jari BPJS Kesehatan\\After.exe",
        .url_finger = "https://fp.bpjs-kesehatan.go.id/finger-rest/",
        .user_finger = "",
        .password_finger = "",
        .methods = BiometricMethods::Both,
        .auto_warmup = true};
    config.printer_name = "POS-58";
    config.sep_pdf_dir = default_sep_pdf_dir();
    config.sistem_antrian_url = std::nullopt;
    config.menus = KioskMenuConfig{};
    config.updater = default_updater_config();
    config.security = default_security_config();
    config.excluded_poli = std::vector<std::string>{};
    return config;
}

}  // namespace kps::config
