#include "config/app_config_json.h"

namespace kps::config {

using common::Json;

namespace {

template <typename T>
Json optional_json(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

}  // namespace

void to_json(Json& out, const DatabaseConfig& value) {
    out = Json::object();
    out["host"] = value.host;
    out["port"] = value.port;
    out["user"] = value.user;
    out["password"] = value.password;
    out["database"] = value.database;
}

void to_json(Json& out, const BpjsConfig& value) {
    out = Json::object();
    out["cons_id"] = value.cons_id;
    out["secret_key"] = value.secret_key;
    out["user_key"] = value.user_key;
    out["base_url_vclaim"] = value.base_url_vclaim;
    out["base_url_antrean"] = value.base_url_antrean;
}

void to_json(Json& out, const SatuSehatConfig& value) {
    out = Json::object();
    out["host_hybrid_web"] = value.host_hybrid_web;
    out["port_web"] = value.port_web;
    out["hybrid_web"] = value.hybrid_web;
    out["default_agent_nik"] = value.default_agent_nik;
}

void to_json(Json& out, const HospitalProfile& value) {
    out = Json::object();
    out["name"] = value.name;
    out["address"] = value.address;
    out["city"] = value.city;
    out["province"] = value.province;
    out["phone"] = value.phone;
    out["email"] = value.email;
    out["kiosk_id"] = value.kiosk_id;
    out["auto_print_barcode"] = value.auto_print_barcode;
    out["show_print_button"] = value.show_print_button;
    out["location"] = value.location;
    out["logo"] = optional_json(value.logo);
}

void to_json(Json& out, const BiometricConfig& value) {
    out = Json::object();
    out["url_aplikasi_frista"] = value.url_aplikasi_frista;
    out["url_aplikasi_fingerprint"] = value.url_aplikasi_fingerprint;
    out["url_finger"] = value.url_finger;
    out["user_finger"] = value.user_finger;
    out["password_finger"] = value.password_finger;
    out["methods"] = std::string(biometric_methods_name(value.methods));
    out["auto_warmup"] = value.auto_warmup;
}

void to_json(Json& out, const KioskMenuConfig& value) {
    out = Json::object();
    out["antrian_admisi"] = value.antrian_admisi;
    out["checkin_umum"] = value.checkin_umum;
    out["checkin_mobilejkn"] = value.checkin_mobilejkn;
    out["satusehat"] = value.satusehat;
}

void to_json(Json& out, const UpdaterConfig& value) {
    out = Json::object();
    out["enabled"] = value.enabled;
    out["server_url"] = value.server_url;
    out["auto_check"] = value.auto_check;
    out["force_update"] = value.force_update;
}

void to_json(Json& out, const SecurityConfig& value) {
    out = Json::object();
    out["admin_pin"] = value.admin_pin;
    out["officer_pin"] = value.officer_pin;
}

void to_json(Json& out, const AppConfig& value) {
    out = Json::object();
    out["database"] = Json(value.database);
    out["bpjs"] = Json(value.bpjs);
    out["satusehat"] = Json(value.satusehat);
    out["hospital"] = Json(value.hospital);
    out["biometric"] = optional_json(value.biometric);
    out["printer_name"] = value.printer_name;
    out["sep_pdf_dir"] = value.sep_pdf_dir;
    out["sistem_antrian_url"] = optional_json(value.sistem_antrian_url);
    out["menus"] = optional_json(value.menus);
    out["updater"] = optional_json(value.updater);
    out["security"] = optional_json(value.security);
    out["excluded_poli"] = optional_json(value.excluded_poli);
}

// Texts that are not valid UTF-8 are written with replacement characters instead of failing:
// writing a configuration never fails.
std::string serialize_app_config_pretty(const AppConfig& config) {
    return Json(config).dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string serialize_app_config_compact(const AppConfig& config) {
    return Json(config).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace kps::config
