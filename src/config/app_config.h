// The kiosk's one configuration record and its sections. Every user takes a fresh copy from
// load_app_config() and only reads it; nothing keeps a configuration between calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace kps::config {

// Connection settings of the hospital's MySQL database.
struct DatabaseConfig {
    std::string host;
    std::uint16_t port = 3306;
    std::string user;
    std::string password;
    std::string database;
    bool operator==(const DatabaseConfig&) const = default;
};

// The insurer's credentials and the base addresses of its VClaim and Antrean services.
struct BpjsConfig {
    std::string cons_id;
    std::string secret_key;
    std::string user_key;
    std::string base_url_vclaim;
    std::string base_url_antrean;
    bool operator==(const BpjsConfig&) const = default;
};

// The parts of the address of the SatuSehat identity-verification page.
struct SatuSehatConfig {
    std::string host_hybrid_web;
    std::string port_web;
    std::string hybrid_web;
    std::string default_agent_nik;
    bool operator==(const SatuSehatConfig&) const = default;
};

// The hospital's name and contact lines, ticket options and the terminal's placement.
struct HospitalProfile {
    std::string name;
    std::string address;
    std::string city;
    std::string province;
    std::string phone;
    std::string email;
    std::string kiosk_id;
    bool auto_print_barcode = true;
    bool show_print_button = true;
    // "kps" is the lobby kiosk, "admisi" the admission desk.
    std::string location = "kps";
    std::optional<std::string> logo;
    bool operator==(const HospitalProfile&) const = default;
};

// Which of the insurer's biometric applications this computer offers.
enum class BiometricMethods { Both, Frista, Fingerprint, None };

// "both", "frista", "fingerprint" or "none".
std::string_view biometric_methods_name(BiometricMethods methods);

// The biometric applications and the officer account that drives them.
struct BiometricConfig {
    std::string url_aplikasi_frista;
    std::string url_aplikasi_fingerprint;
    std::string url_finger;
    std::string user_finger;
    std::string password_finger;
    BiometricMethods methods = BiometricMethods::Both;
    bool auto_warmup = true;
    bool operator==(const BiometricConfig&) const = default;
};

// Which home-screen tiles the page shows.
struct KioskMenuConfig {
    bool antrian_admisi = true;
    bool checkin_umum = true;
    bool checkin_mobilejkn = true;
    bool satusehat = true;
    bool operator==(const KioskMenuConfig&) const = default;
};

// The page's update check.
struct UpdaterConfig {
    bool enabled = true;
    std::string server_url;
    bool auto_check = true;
    bool force_update = true;
    bool operator==(const UpdaterConfig&) const = default;
};

// The admin PIN (settings screen) and the officer PIN (dispensation, warm-up).
struct SecurityConfig {
    std::string admin_pin;
    std::string officer_pin;
    bool operator==(const SecurityConfig&) const = default;
};

// The whole configuration of one kiosk, keys in the order of its JSON form.
struct AppConfig {
    DatabaseConfig database;
    BpjsConfig bpjs;
    SatuSehatConfig satusehat;
    HospitalProfile hospital;
    std::optional<BiometricConfig> biometric;
    std::string printer_name;
    std::string sep_pdf_dir;
    std::optional<std::string> sistem_antrian_url;
    std::optional<KioskMenuConfig> menus;
    std::optional<UpdaterConfig> updater;
    std::optional<SecurityConfig> security;
    std::optional<std::vector<std::string>> excluded_poli;
    bool operator==(const AppConfig&) const = default;
};

// The default bases of the insurer's VClaim and Antrean services (no trailing slash).
std::string default_base_url_vclaim();
std::string default_base_url_antrean();
// The release manifest address that an updater section without `server_url` takes.
std::string default_update_manifest_url();
// The PIN that a security section without a PIN takes.
std::string default_pin();
// The SEP folder of a fresh kiosk: "SEP" in the user's documents folder, as an absolute path
// (the Windows build's "C:\\SEP" names no folder here).
std::string default_sep_pdf_dir();
// The hospital's own 8-character provider code at the insurer, for when the hospital
// database's `setting` row cannot give it (build setting KPS_FALLBACK_KODE_PPK).
std::string fallback_kode_ppk();
// The last-resort phone number of a check-in when neither the patient nor the hospital has a
// usable one; empty unless the site sets one (build setting KPS_FALLBACK_PHONE_NUMBER).
std::string fallback_phone_number();

// Default sections as the readers fill absent keys.
UpdaterConfig default_updater_config();
SecurityConfig default_security_config();

// The configuration of a freshly installed kiosk.
AppConfig default_app_config();

// Reads the stored configuration; never fails: without a usable file it returns the defaults.
// May import a technician's config.json into the store on the way.
AppConfig load_app_config();

// JSON objects of the records, keys in their documented order (command replies).
void to_json(common::Json& out, const DatabaseConfig& value);
void to_json(common::Json& out, const BpjsConfig& value);
void to_json(common::Json& out, const SatuSehatConfig& value);
void to_json(common::Json& out, const HospitalProfile& value);
void to_json(common::Json& out, const BiometricConfig& value);
void to_json(common::Json& out, const KioskMenuConfig& value);
void to_json(common::Json& out, const UpdaterConfig& value);
void to_json(common::Json& out, const SecurityConfig& value);
void to_json(common::Json& out, const AppConfig& value);

}  // namespace kps::config
