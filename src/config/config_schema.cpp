#include "config/config_schema.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace kps::config::schema {
namespace {

Json default_true() {
    return true;
}
Json default_none() {
    return nullptr;
}
Json default_location() {
    return "kps";
}
Json default_sep_pdf_dir_json() {
    return default_sep_pdf_dir();
}
Json default_vclaim() {
    return default_base_url_vclaim();
}
Json default_antrean() {
    return default_base_url_antrean();
}
Json default_manifest() {
    return default_update_manifest_url();
}
Json default_pin_json() {
    return default_pin();
}
Json default_methods() {
    return "both";
}

constexpr Field text(std::string_view key) {
    return {key, Type::Text, Kind::Required};
}
constexpr Field secret_text(std::string_view key) {
    return {key, Type::Text, Kind::Required, false, true};
}

const Field kDatabaseFields[] = {
    text("host"),     {"port", Type::U16, Kind::Required}, text("user"), secret_text("password"),
    text("database"),
};

const Field kBpjsFields[] = {
    text("cons_id"),
    secret_text("secret_key"),
    secret_text("user_key"),
    {"base_url_vclaim", Type::Text, Kind::Defaulted, false, false, nullptr, default_vclaim},
    {"base_url_antrean", Type::Text, Kind::Defaulted, false, false, nullptr, default_antrean},
};

const Field kSatuSehatFields[] = {
    text("host_hybrid_web"),
    text("port_web"),
    text("hybrid_web"),
    text("default_agent_nik"),
};

const Field kHospitalFields[] = {
    text("name"),
    text("address"),
    text("city"),
    text("province"),
    text("phone"),
    text("email"),
    text("kiosk_id"),
    {"auto_print_barcode", Type::Bool, Kind::Defaulted, false, false, nullptr, default_true},
    {"show_print_button", Type::Bool, Kind::Defaulted, false, false, nullptr, default_true},
    {"location", Type::Text, Kind::Defaulted, false, false, nullptr, default_location},
    {"logo", Type::Text, Kind::Defaulted, true, false, nullptr, default_none},
};

const Field kBiometricFields[] = {
    text("url_aplikasi_frista"),
    text("url_aplikasi_fingerprint"),
    text("url_finger"),
    text("user_finger"),
    secret_text("password_finger"),
    {"methods", Type::Methods, Kind::Defaulted, false, false, nullptr, default_methods},
    {"auto_warmup", Type::Bool, Kind::Defaulted, false, false, nullptr, default_true},
};

const Field kMenuFields[] = {
    {"antrian_admisi", Type::Bool, Kind::Defaulted, false, false, nullptr, default_true},
    {"checkin_umum", Type::Bool, Kind::Defaulted, false, false, nullptr, default_true},
    {"checkin_mobilejkn", Type::Bool, Kind::Defaulted, false, false, nullptr, default_true},
    {"satusehat", Type::Bool, Kind::Defaulted, false, false, nullptr, default_true},
};

const Field kUpdaterFields[] = {
    {"enabled", Type::Bool, Kind::Defaulted, false, false, nullptr, default_true},
    {"server_url", Type::Text, Kind::Defaulted, false, false, nullptr, default_manifest},
    {"auto_check", Type::Bool, Kind::Defaulted, false, false, nullptr, default_true},
    {"force_update", Type::Bool, Kind::Defaulted, false, false, nullptr, default_true},
};

const Field kSecurityFields[] = {
    {"admin_pin", Type::Text, Kind::Defaulted, false, true, nullptr, default_pin_json},
    {"officer_pin", Type::Text, Kind::Defaulted, false, true, nullptr, default_pin_json},
};

const Record kBpjsConfig{"struct BpjsConfig", kBpjsFields};
const Record kSatuSehatConfig{"struct SatuSehatConfig", kSatuSehatFields};
const Record kHospitalProfile{"struct HospitalProfile", kHospitalFields};
const Record kKioskMenuConfig{"struct KioskMenuConfig", kMenuFields};
const Record kUpdaterConfig{"struct UpdaterConfig", kUpdaterFields};
const Record kSecurityConfig{"struct SecurityConfig", kSecurityFields};

}  // namespace

const Record kDatabaseConfig{"struct DatabaseConfig", kDatabaseFields};
const Record kBiometricConfig{"struct BiometricConfig", kBiometricFields};

namespace {

const Field kAppConfigFields[] = {
    {"database", Type::Record, Kind::Required, false, false, &kDatabaseConfig},
    {"bpjs", Type::Record, Kind::Required, false, false, &kBpjsConfig},
    {"satusehat", Type::Record, Kind::Required, false, false, &kSatuSehatConfig},
    {"hospital", Type::Record, Kind::Required, false, false, &kHospitalProfile},
    {"biometric", Type::Record, Kind::Optional, true, false, &kBiometricConfig},
    {"printer_name", Type::Text, Kind::Required},
    {"sep_pdf_dir", Type::Text, Kind::Defaulted, false, false, nullptr, default_sep_pdf_dir_json},
    {"sistem_antrian_url", Type::Text, Kind::Defaulted, true, false, nullptr, default_none},
    {"menus", Type::Record, Kind::Defaulted, true, false, &kKioskMenuConfig, default_none},
    {"updater", Type::Record, Kind::Defaulted, true, false, &kUpdaterConfig, default_none},
    {"security", Type::Record, Kind::Defaulted, true, false, &kSecurityConfig, default_none},
    {"excluded_poli", Type::TextList, Kind::Defaulted, true, false, nullptr, default_none},
};

// Rust's debug form of a text: quotes, backslashes and control characters escaped.
const std::string& text_at(const Json& object, std::string_view key) {
    return object.at(key).get_ref<const std::string&>();
}

bool bool_at(const Json& object, std::string_view key) {
    return object.at(key).get<bool>();
}

std::optional<std::string> optional_text_at(const Json& object, std::string_view key) {
    const Json& value = object.at(key);
    if (value.is_null()) return std::nullopt;
    return value.get<std::string>();
}

BiometricMethods methods_from(std::string_view name) {
    if (name == "frista") return BiometricMethods::Frista;
    if (name == "fingerprint") return BiometricMethods::Fingerprint;
    if (name == "none") return BiometricMethods::None;
    return BiometricMethods::Both;
}

}  // namespace

const Record kAppConfig{"struct AppConfig", kAppConfigFields};

std::string Record::length_expecting() const {
    return fmt::format("{} with {} elements", expecting, fields.size());
}

std::string unknown_methods_text(std::string_view name) {
    return fmt::format(
        "unknown variant `{}`, expected one of `both`, `frista`, `fingerprint`, `none`", name);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
    return fmt::format("invalid value: {}, expected {}", found, expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
    return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string missing_field(std::string_view key) {
    return fmt::format("missing field `{}`", key);
}

std::expected<Json, std::string> settle_record(const Record& record,
                                               std::vector<std::optional<Json>>& found) {
    Json out = Json::object();
    for (size_t i = 0; i < record.fields.size(); ++i) {
        const Field& field = record.fields[i];
        if (found[i]) {
            out[std::string(field.key)] = std::move(*found[i]);
        } else if (field.kind == Kind::Defaulted) {
            out[std::string(field.key)] = field.default_value();
        } else if (field.kind == Kind::Optional) {
            out[std::string(field.key)] = nullptr;
        } else {
            return std::unexpected(missing_field(field.key));
        }
    }
    return out;
}

std::string duplicate_field(std::string_view key) {
    return fmt::format("duplicate field `{}`", key);
}

DatabaseConfig database_config_from(const Json& n) {
    return DatabaseConfig{.host = text_at(n, "host"),
                          .port = n.at("port").get<std::uint16_t>(),
                          .user = text_at(n, "user"),
                          .password = text_at(n, "password"),
                          .database = text_at(n, "database")};
}

BiometricConfig biometric_config_from(const Json& n) {
    return BiometricConfig{.url_aplikasi_frista = text_at(n, "url_aplikasi_frista"),
                           .url_aplikasi_fingerprint = text_at(n, "url_aplikasi_fingerprint"),
                           .url_finger = text_at(n, "url_finger"),
                           .user_finger = text_at(n, "user_finger"),
                           .password_finger = text_at(n, "password_finger"),
                           .methods = methods_from(text_at(n, "methods")),
                           .auto_warmup = bool_at(n, "auto_warmup")};
}

AppConfig app_config_from(const Json& n) {
    AppConfig config;
    config.database = database_config_from(n.at("database"));
    const Json& bpjs = n.at("bpjs");
    config.bpjs = BpjsConfig{.cons_id = text_at(bpjs, "cons_id"),
                             .secret_key = text_at(bpjs, "secret_key"),
                             .user_key = text_at(bpjs, "user_key"),
                             .base_url_vclaim = text_at(bpjs, "base_url_vclaim"),
                             .base_url_antrean = text_at(bpjs, "base_url_antrean")};
    const Json& sehat = n.at("satusehat");
    config.satusehat = SatuSehatConfig{.host_hybrid_web = text_at(sehat, "host_hybrid_web"),
                                       .port_web = text_at(sehat, "port_web"),
                                       .hybrid_web = text_at(sehat, "hybrid_web"),
                                       .default_agent_nik = text_at(sehat, "default_agent_nik")};
    const Json& h = n.at("hospital");
    config.hospital = HospitalProfile{.name = text_at(h, "name"),
                                      .address = text_at(h, "address"),
                                      .city = text_at(h, "city"),
                                      .province = text_at(h, "province"),
                                      .phone = text_at(h, "phone"),
                                      .email = text_at(h, "email"),
                                      .kiosk_id = text_at(h, "kiosk_id"),
                                      .auto_print_barcode = bool_at(h, "auto_print_barcode"),
                                      .show_print_button = bool_at(h, "show_print_button"),
                                      .location = text_at(h, "location"),
                                      .logo = optional_text_at(h, "logo")};
    if (const Json& b = n.at("biometric"); !b.is_null())
        config.biometric = biometric_config_from(b);
    config.printer_name = text_at(n, "printer_name");
    config.sep_pdf_dir = text_at(n, "sep_pdf_dir");
    config.sistem_antrian_url = optional_text_at(n, "sistem_antrian_url");
    if (const Json& m = n.at("menus"); !m.is_null()) {
        config.menus = KioskMenuConfig{.antrian_admisi = bool_at(m, "antrian_admisi"),
                                       .checkin_umum = bool_at(m, "checkin_umum"),
                                       .checkin_mobilejkn = bool_at(m, "checkin_mobilejkn"),
                                       .satusehat = bool_at(m, "satusehat")};
    }
    if (const Json& u = n.at("updater"); !u.is_null()) {
        config.updater = UpdaterConfig{.enabled = bool_at(u, "enabled"),
                                       .server_url = text_at(u, "server_url"),
                                       .auto_check = bool_at(u, "auto_check"),
                                       .force_update = bool_at(u, "force_update")};
    }
    if (const Json& s = n.at("security"); !s.is_null()) {
        config.security = SecurityConfig{.admin_pin = text_at(s, "admin_pin"),
                                         .officer_pin = text_at(s, "officer_pin")};
    }
    if (const Json& list = n.at("excluded_poli"); !list.is_null()) {
        config.excluded_poli = list.get<std::vector<std::string>>();
    }
    return config;
}

}  // namespace kps::config::schema
