// The pretty and compact writers and their round trips through both readers.
#include <gtest/gtest.h>

#include "config/app_config_json.h"

namespace {

using namespace kps::config;

TEST(ConfigWriter, PrettyTextOfTheDefaults) {
    const std::string expected = R"({
  "database": {
    "host": "localhost",
    "port": 3306,
    "user": "",
    "password": "",
    "database": ""
  },
  "bpjs": {
    "cons_id": "",
    "secret_key": "",
    "user_key": "",
    "base_url_vclaim": ")" + default_base_url_vclaim() +
                                 R"(",
    "base_url_antrean": ")" + default_base_url_antrean() +
                                 R"("
  },
  "satusehat": {
    "host_hybrid_web": "",
    "port_web": "80",
    "hybrid_web": "webapps",
    "default_agent_nik": ""
  },
  "hospital": {
    "name": "Kerovana Pasien Sulvaki",
    "address": "",
    "city": "",
    "province": "",
    "phone": "",
    "email": "",
    "kiosk_id": "KIOSK-01",
    "auto_print_barcode": true,
    "show_print_button": true,
    "location": "kps",
    "logo": "/logo-hospital.png"
  },
  "biometric": {
    "url_aplikasi_frista": "C:\\frista\\frista.exe",
    "url_aplikasi_fingerprint": "C:\\Program Files (x86)\\Aplikasi Sidik Jari BPJS Kesehatan\\After.exe",
    "url_finger": "https://fp.bpjs-kesehatan.go.id/finger-rest/",
    "user_finger": "",
    "password_finger": "",
    "methods": "both",
    "auto_warmup": true
  },
  "printer_name": "POS-58",
  "sep_pdf_dir": ")" + default_app_config().sep_pdf_dir +
                                 R"(",
  "sistem_antrian_url": null,
  "menus": {
    "antrian_admisi": true,
    "checkin_umum": true,
    "checkin_mobilejkn": true,
    "satusehat": true
  },
  "updater": {
    "enabled": true,
    "server_url": ")" + default_update_manifest_url() +
                                 R"(",
    "auto_check": true,
    "force_update": true
  },
  "security": {
    "admin_pin": "5807",
    "officer_pin": "5807"
  },
  "excluded_poli": []
})";
    EXPECT_EQ(serialize_app_config_pretty(default_app_config()), expected);
}

TEST(ConfigWriter, CompactHasNoBlanksOutsideStrings) {
    auto config = default_app_config();
    config.excluded_poli = std::vector<std::string>{"U 01", "U 01"};
    config.menus.reset();
    const std::string text = serialize_app_config_compact(config);
    EXPECT_TRUE(text.starts_with(R"({"database":{"host":"localhost","port":3306,"user":"")"))
        << text;
    EXPECT_NE(text.find(R"("menus":null,)"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(R"("excluded_poli":["U 01","U 01"]})")) << text;
}

TEST(ConfigWriter, TextsAreEscapedAndReadBack) {
    auto config = default_app_config();
    config.hospital.name = "RSU \"Sehat\"\nCabang \xC3\xA9 / \\ \t\x01\x7f";
    const std::string text = serialize_app_config_compact(config);
    EXPECT_NE(text.find(R"("name":"RSU \"Sehat\"\nCabang )"
                        "\xC3\xA9"
                        R"( / \\ \t\u0001)"
                        "\x7f\""),
              std::string::npos)
        << text;
    const auto back = parse_app_config_text(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->hospital.name, config.hospital.name);
}

TEST(ConfigWriter, RoundTripsThroughBothReaders) {
    auto sparse = parse_app_config_text(R"({"database": ["h", 1, "u", "p", "d"],
        "bpjs": ["c", "s", "k"], "satusehat": ["a", "b", "c", "d"],
        "hospital": ["n", "a", "c", "p", "t", "e", "k"], "printer_name": ""})");
    ASSERT_TRUE(sparse) << sparse.error();
    const std::string written = serialize_app_config_pretty(*sparse);
    EXPECT_NE(
        written.find("\"biometric\": null,\n  \"printer_name\": \"\",\n  \"sep_pdf_dir\": \"" +
                     default_app_config().sep_pdf_dir +
                     "\",\n  \"sistem_antrian_url\": null,\n  \"menus\": null,\n  "
                     "\"updater\": null,\n  \"security\": null,\n  \"excluded_poli\": null\n}"),
        std::string::npos)
        << written;
    EXPECT_NE(written.find("\"logo\": null"), std::string::npos);

    for (const AppConfig& config : {*sparse, default_app_config()}) {
        const auto from_text = parse_app_config_text(serialize_app_config_pretty(config));
        ASSERT_TRUE(from_text) << from_text.error();
        EXPECT_EQ(*from_text, config);
        const auto from_value =
            parse_app_config_value(kps::common::Json::parse(serialize_app_config_compact(config)));
        ASSERT_TRUE(from_value) << from_value.error();
        EXPECT_EQ(*from_value, config);
    }
}

}  // namespace
