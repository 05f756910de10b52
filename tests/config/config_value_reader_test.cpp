// The reader of already parsed configuration values (command arguments).
#include <gtest/gtest.h>

#include "config/app_config_json.h"

namespace {

using kps::common::Json;
using kps::config::parse_app_config_value;

Json base() {
    return Json::parse(R"({
      "database": {"host": "db", "port": 3306, "user": "u", "password": "p", "database": "d"},
      "bpjs": {"cons_id": "c", "secret_key": "s", "user_key": "k"},
      "satusehat": {"host_hybrid_web": "w", "port_web": "80", "hybrid_web": "x", "default_agent_nik": "n"},
      "hospital": {"name": "RS", "address": "a", "city": "c", "province": "p", "phone": "t", "email": "e", "kiosk_id": "K"},
      "printer_name": "P"})");
}

Json with(const char* pointer, Json value) {
    Json config = base();
    config[Json::json_pointer(pointer)] = std::move(value);
    return config;
}

std::string error_of(const Json& value) {
    const auto read = parse_app_config_value(value);
    return read ? "read without error" : read.error();
}

TEST(ConfigValueReader, GoldenErrorTexts) {
    Json wrong_two = base();
    wrong_two["database"] = 2;
    wrong_two["bpjs"] = 1;
    Json no_printer = base();
    no_printer.erase("printer_name");
    const struct {
        const char* what;
        Json value;
        std::string error;
    } cases[] = {
        {"empty object", Json::object(), "missing field `database`"},
        {"null", nullptr, "invalid type: null, expected struct AppConfig"},
        {"first wrong value in key order", wrong_two,
         "invalid type: integer `1`, expected struct BpjsConfig"},
        {"missing printer_name", no_printer, "missing field `printer_name`"},
        {"thirteen elements", Json::parse(R"([["h",1,"u","p","d"],["c","s","k"],["a","b","c","d"],
            ["a","b","c","d","e","f","g"],null,"P","S",null,null,null,null,null,1])"),
         "invalid length 13, expected fewer elements in array"},
        {"five elements", Json::parse(R"([["h",1,"u","p","d"],["c","s","k"],["a","b","c","d"],
            ["a","b","c","d","e","f","g"],null])"),
         "invalid length 5, expected struct AppConfig with 12 elements"},
        {"sep_pdf_dir null", with("/sep_pdf_dir", nullptr),
         "invalid type: null, expected a string"},
        {"text port", with("/database/port", "3306"),
         "invalid type: string \"3306\", expected u16"},
        {"float port", with("/database/port", 3306.0),
         "invalid type: floating point `3306.0`, expected u16"},
        {"negative port", with("/database/port", -1), "invalid value: integer `-1`, expected u16"},
        {"large port", with("/database/port", 70000),
         "invalid value: integer `70000`, expected u16"},
        {"excluded_poli text", with("/excluded_poli", "U01"),
         "invalid type: string \"U01\", expected a sequence"},
        {"security text", with("/security", "x"),
         "invalid type: string \"x\", expected struct SecurityConfig"},
        {"security three elements", with("/security", Json::parse(R"(["1","2","3"])")),
         "invalid length 3, expected fewer elements in array"},
        {"methods unknown", with("/biometric", Json::parse(R"(["a","b","c","d","e","Both"])")),
         "unknown variant `Both`, expected one of `both`, `frista`, `fingerprint`, `none`"},
        {"methods empty map", with("/biometric", Json::parse(R"(["a","b","c","d","e",{}])")),
         "invalid value: map, expected map with a single key"},
        {"methods number", with("/biometric", Json::parse(R"(["a","b","c","d","e",5])")),
         "invalid type: integer `5`, expected string or map"},
        {"methods with a value",
         with("/biometric", Json::parse(R"(["a","b","c","d","e",{"none":1}])")),
         "invalid type: integer `1`, expected unit"},
        {"biometric four elements", with("/biometric", Json::parse(R"(["a","b","c","d"])")),
         "invalid length 4, expected struct BiometricConfig with 7 elements"},
        {"switch as number", with("/hospital/auto_print_barcode", 1),
         "invalid type: integer `1`, expected a boolean"},
        {"pin as number hides the pin", with("/security", Json::parse(R"({"officer_pin":5807})")),
         "invalid type: integer, expected a string"},
        {"key differing in case", with("/hospital", Json::parse(R"({"Name":"n"})")),
         "missing field `name`"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(c.value), c.error) << c.what;
    }
}

TEST(ConfigValueReader, SectionsAsArguments) {
    using kps::config::parse_biometric_config_value;
    using kps::config::parse_database_config_value;
    EXPECT_EQ(parse_database_config_value("db").error(),
              "invalid type: string \"db\", expected struct DatabaseConfig");
    EXPECT_EQ(parse_database_config_value(Json::parse(R"(["h", 1, "u", "p"])")).error(),
              "invalid length 4, expected struct DatabaseConfig with 5 elements");
    const auto db = parse_database_config_value(
        Json::parse(R"({"user":"u","port":3307,"host":"h","database":"d","password":"p"})"));
    ASSERT_TRUE(db) << db.error();
    EXPECT_EQ(*db, (kps::config::DatabaseConfig{"h", 3307, "u", "p", "d"}));

    EXPECT_EQ(parse_biometric_config_value(nullptr).error(),
              "invalid type: null, expected struct BiometricConfig");
    const auto bio = parse_biometric_config_value(Json::parse(
        R"({"url_aplikasi_frista":"f","url_aplikasi_fingerprint":"g","url_finger":"u",
            "user_finger":"o","password_finger":"p","methods":{"fingerprint":null}})"));
    ASSERT_TRUE(bio) << bio.error();
    EXPECT_EQ(bio->methods, kps::config::BiometricMethods::Fingerprint);
    EXPECT_TRUE(bio->auto_warmup);
}

TEST(ConfigValueReader, ReadsWhatTheTextReaderReads) {
    const auto from_value = parse_app_config_value(base());
    const auto from_text = kps::config::parse_app_config_text(base().dump());
    ASSERT_TRUE(from_value) << from_value.error();
    ASSERT_TRUE(from_text) << from_text.error();
    EXPECT_EQ(*from_value, *from_text);
}

}  // namespace
