// Golden texts of the configuration text reader: the first fault in text order, with the
// line and the column at which it was met.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/app_config_json.h"

namespace {

using kps::config::default_app_config;
using kps::config::parse_app_config_text;

// A valid configuration, one member per line, with `replace` put in place of the member
// that begins with the same key (or added before printer_name when no member has it).
const char* const kLines[] = {
    R"({)",
    R"("database": {"host": "db", "port": 3306, "user": "u", "password": "p", "database": "d"},)",
    R"("bpjs": {"cons_id": "c", "secret_key": "s", "user_key": "k"},)",
    R"("satusehat": {"host_hybrid_web": "w", "port_web": "80", "hybrid_web": "x", "default_agent_nik": "n"},)",
    R"("hospital": {"name": "RS", "address": "a", "city": "c", "province": "p", "phone": "t", "email": "e", "kiosk_id": "K"},)",
    R"("printer_name": "P")",
    R"(})",
};

std::string config_text(const std::string& replace = "") {
    std::string text;
    bool placed = replace.empty();
    const std::string key = replace.substr(0, replace.find(':'));
    for (const std::string line : kLines) {
        if (!placed && line.starts_with(key)) {
            text += replace + (line.ends_with(",") ? ",\n" : "\n");
            placed = true;
            continue;
        }
        if (!placed && line.starts_with("\"printer_name\"")) {
            text += replace + ",\n";
            placed = true;
        }
        text += line + "\n";
    }
    return text;
}

std::string error_of(const std::string& text) {
    const auto read = parse_app_config_text(text);
    return read ? "read without error" : read.error();
}

struct Case {
    const char* what;
    std::string text;
    std::string error;
};

TEST(ConfigTextReader, GoldenErrorTexts) {
    const std::string trailing = config_text() + "}";
    const Case cases[] = {
        {"empty object", "{}", "missing field `database` at line 1 column 2"},
        {"empty text", "", "EOF while parsing a value at line 1 column 0"},
        {"blank text", " \n\t", "EOF while parsing a value at line 2 column 1"},
        {"null", "null", "invalid type: null, expected struct AppConfig at line 1 column 4"},
        {"string", "\"cfg\"",
         "invalid type: string \"cfg\", expected struct AppConfig at line 1 column 5"},
        {"number", "12.5",
         "invalid type: floating point `12.5`, expected struct AppConfig at line 1 column 4"},
        {"byte-order mark", "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"open brace only", "{", "EOF while parsing an object at line 1 column 1"},
        {"open brace and line feed", "{\n", "EOF while parsing an object at line 2 column 0"},
        {"second closing brace", trailing, "trailing characters at line 8 column 1"},
        {"first wrong value in text order", R"({"database": 2, "bpjs": 1})",
         "invalid type: integer `2`, expected struct DatabaseConfig at line 1 column 14"},
        {"duplicate key ends at the second key",
         config_text(R"("printer_name": "A", "printer_name": "B")"),
         "duplicate field `printer_name` at line 6 column 35"},
        {"missing key reported at the end", R"({"printer_name": "P", "x": 1})",
         "missing field `database` at line 1 column 29"},
        {"missing printer_name", R"({"database": [], "bpjs": 1})",
         "invalid length 0, expected struct DatabaseConfig with 5 elements at line 1 column 15"},
        {"sep_pdf_dir null", config_text(R"("sep_pdf_dir": null)"),
         "invalid type: null, expected a string at line 6 column 19"},
        {"windows path with single backslashes", config_text(R"("sep_pdf_dir": "C:\SEP")"),
         "invalid escape at line 6 column 20"},
        {"raw tab in a string", config_text("\"sep_pdf_dir\": \"C:\t\""),
         "control character (\\u0000-\\u001F) found while parsing a string at line 6 column 19"},
        {"excluded_poli as a string", config_text(R"("excluded_poli": "U01")"),
         "invalid type: string \"U01\", expected a sequence at line 6 column 22"},
        {"excluded_poli element", config_text(R"("excluded_poli": ["U01", 7])"),
         "invalid type: integer `7`, expected a string at line 6 column 26"},
        {"text port", config_text(R"("database": {"host": "h", "port": "3306"})"),
         "invalid type: string \"3306\", expected u16 at line 2 column 40"},
        {"port out of range", config_text(R"("database": {"host": "h", "port": 70000})"),
         "invalid value: integer `70000`, expected u16 at line 2 column 39"},
        {"negative port", config_text(R"("database": {"port": -1})"),
         "invalid value: integer `-1`, expected u16 at line 2 column 23"},
        {"port with a fraction", config_text(R"("database": {"port": 3306.0})"),
         "invalid type: floating point `3306.0`, expected u16 at line 2 column 27"},
        {"port with an exponent", config_text(R"("database": {"port": 1e3})"),
         "invalid type: floating point `1000.0`, expected u16 at line 2 column 24"},
        {"database without port",
         config_text(R"("database": {"host": "h", "user": "u", "password": "", "database": "d"})"),
         "missing field `port` at line 2 column 71"},
        {"database without host and user", config_text(R"("database": {"port": 1})"),
         "missing field `host` at line 2 column 23"},
        {"hospital array of six", config_text(R"("hospital": ["a", "b", "c", "d", "e", "f"])"),
         "invalid length 6, expected struct HospitalProfile with 11 elements at line 5 column 42"},
        {"hospital null", config_text(R"("hospital": null)"),
         "invalid type: null, expected struct HospitalProfile at line 5 column 16"},
        {"location null", config_text(R"("hospital": {"location": null})"),
         "invalid type: null, expected a string at line 5 column 29"},
        {"switch as text", config_text(R"("hospital": {"auto_print_barcode": "true"})"),
         "invalid type: string \"true\", expected a boolean at line 5 column 41"},
        {"satusehat array of three", config_text(R"("satusehat": ["a", "b", "c"])"),
         "invalid length 3, expected struct SatuSehatConfig with 4 elements at line 4 column 28"},
        {"port_web as number",
         config_text(R"("satusehat": {"host_hybrid_web": "h", "port_web": 80})"),
         "invalid type: integer `80`, expected a string at line 4 column 52"},
        {"bpjs as text", config_text(R"("bpjs": "x")"),
         "invalid type: string \"x\", expected struct BpjsConfig at line 3 column 11"},
        {"bpjs without secret_key and user_key", config_text(R"("bpjs": {"cons_id": "c"})"),
         "missing field `secret_key` at line 3 column 24"},
        {"menus as number", config_text(R"("menus": 5)"),
         "invalid type: integer `5`, expected struct KioskMenuConfig at line 6 column 10"},
        {"menu switch null", config_text(R"("menus": {"satusehat": null})"),
         "invalid type: null, expected a boolean at line 6 column 27"},
        {"updater enabled as text", config_text(R"("updater": {"enabled": "yes"})"),
         "invalid type: string \"yes\", expected a boolean at line 6 column 28"},
        {"security as text", config_text(R"("security": "5807")"),
         "invalid type: string \"5807\", expected struct SecurityConfig at line 6 column 18"},
        {"pin null", config_text(R"("security": {"admin_pin": null})"),
         "invalid type: null, expected a string at line 6 column 30"},
        {"three-element security", config_text(R"("security": ["1", "2", "3"])"),
         "trailing characters at line 6 column 24"},
        {"biometric array of four", config_text(R"("biometric": ["a", "b", "c", "d"])"),
         "invalid length 4, expected struct BiometricConfig with 7 elements at line 6 column 33"},
        {"methods in capitals", config_text(R"("biometric": ["a", "b", "c", "d", "e", "Both"])"),
         "unknown variant `Both`, expected one of `both`, `frista`, `fingerprint`, `none` at line "
         "6 column 45"},
        {"methods object with a value",
         config_text(R"("biometric": ["a", "b", "c", "d", "e", {"frista": 1}])"),
         "invalid type: integer `1`, expected unit at line 6 column 51"},
        {"methods empty object", config_text(R"("biometric": ["a", "b", "c", "d", "e", {}])"),
         "expected value at line 6 column 41"},
        {"methods object with two keys",
         config_text(R"("biometric": ["a", "b", "c", "d", "e", {"none": null, "both": null}])"),
         "expected value at line 6 column 52"},
        {"methods as number", config_text(R"("biometric": ["a", "b", "c", "d", "e", 1])"),
         "expected value at line 6 column 40"},
        {"methods name not a text",
         config_text(R"("biometric": ["a", "b", "c", "d", "e", {1: null}])"),
         "invalid type: integer `1`, expected variant identifier at line 6 column 41"},
        {"auto_warmup as number",
         config_text(R"("biometric": ["a", "b", "c", "d", "e", "none", 1])"),
         "invalid type: integer `1`, expected a boolean at line 6 column 48"},
        {"array of five values", R"([{}, 1, 2, 3, 4])", "missing field `host` at line 1 column 3"},
        {"array too short",
         R"([[ "h", 1, "u", "p", "d"], ["c", "s", "k"], ["a", "b", "c", "d"], ["a", "b", "c", "d", "e", "f", "g"], null])",
         "invalid length 5, expected struct AppConfig with 12 elements at line 1 column 108"},
        {"unknown key with malformed value", config_text(R"("extra": [1, {"a": tru}])"),
         "expected ident at line 6 column 23"},
        {"unknown key repeated is skipped, bad json is not", config_text(R"("x": 1, "x": [1,])"),
         "expected value at line 6 column 17"},
        {"trailing comma in object", R"({"database": {"host": "h",}})",
         "trailing comma at line 1 column 27"},
        {"trailing comma in list", config_text(R"("excluded_poli": ["a",])"),
         "trailing comma at line 6 column 23"},
        {"missing colon", R"({"database" 1})", "expected `:` at line 1 column 13"},
        {"missing comma", R"({"printer_name": "a" "b"})",
         "expected `,` or `}` at line 1 column 22"},
        {"key not a string", R"({1: 2})", "key must be a string at line 1 column 2"},
        {"string cut short", R"({"printer_name": "ab)",
         "EOF while parsing a string at line 1 column 20"},
        {"lone trailing surrogate", config_text(R"("sep_pdf_dir": "\udc00")"),
         "lone leading surrogate in hex escape at line 6 column 22"},
        {"leading surrogate alone", config_text(R"("sep_pdf_dir": "\ud800x")"),
         "unexpected end of hex escape at line 6 column 23"},
        {"short hex escape", R"({"printer_name": "\u12)",
         "EOF while parsing a string at line 1 column 22"},
        {"bad hex digit", config_text(R"("sep_pdf_dir": "\u12G4")"),
         "invalid escape at line 6 column 22"},
        {"leading zero", config_text(R"("database": {"port": 01})"),
         "invalid number at line 2 column 23"},
        {"number out of range", config_text(R"("database": {"port": 1e400})"),
         "number out of range at line 2 column 26"},
        {"huge integer reads as a float",
         config_text(R"("database": {"port": 100000000000000000000})"),
         "invalid type: floating point `1e20`, expected u16 at line 2 column 42"},
        {"secret values are not shown", config_text(R"("security": {"admin_pin": 123456})"),
         "invalid type: integer, expected a string at line 6 column 32"},
        {"password as number",
         config_text(R"("database": {"host": "h", "port": 1, "user": "u", "password": 98765})"),
         "invalid type: integer, expected a string at line 2 column 67"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(c.text), c.error) << c.what << "\n" << c.text;
    }
}

std::string nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

TEST(ConfigTextReader, NestingLimitHoldsInsideSkippedValues) {
    // The record is the first level, the skipped member's arrays the levels after it.
    EXPECT_EQ(error_of(config_text("\"deep\": " + nested(126))), "read without error");
    EXPECT_EQ(error_of(config_text("\"deep\": " + nested(127))),
              "recursion limit exceeded at line 6 column 135");
}

TEST(ConfigTextReader, DefaultsOfAbsentKeys) {
    const auto config = parse_app_config_text(config_text());
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->sep_pdf_dir, default_app_config().sep_pdf_dir);
    EXPECT_FALSE(config->biometric);
    EXPECT_FALSE(config->sistem_antrian_url);
    EXPECT_FALSE(config->menus);
    EXPECT_FALSE(config->updater);
    EXPECT_FALSE(config->security);
    EXPECT_FALSE(config->excluded_poli);
    EXPECT_EQ(config->bpjs.base_url_vclaim, kps::config::default_base_url_vclaim());
    EXPECT_EQ(config->bpjs.base_url_antrean, kps::config::default_base_url_antrean());
    EXPECT_TRUE(config->hospital.auto_print_barcode);
    EXPECT_TRUE(config->hospital.show_print_button);
    EXPECT_EQ(config->hospital.location, "kps");
    EXPECT_FALSE(config->hospital.logo);
}

TEST(ConfigTextReader, SectionForms) {
    const auto read = [](const std::string& member) {
        auto config = parse_app_config_text(config_text(member));
        EXPECT_TRUE(config) << member << ": " << config.error();
        return config.value_or(kps::config::AppConfig{});
    };
    EXPECT_EQ(read(R"("security": {})").security->admin_pin, "5807");
    const auto only_admin = read(R"("security": {"admin_pin": ""})").security;
    EXPECT_EQ(only_admin->admin_pin, "");
    EXPECT_EQ(only_admin->officer_pin, "5807");
    EXPECT_EQ(read(R"("security": [])").security->officer_pin, "5807");
    EXPECT_FALSE(read(R"("security": null)").security);
    EXPECT_TRUE(read(R"("menus": [])").menus->satusehat);
    const auto menus = read(R"("menus": [false])").menus;
    EXPECT_FALSE(menus->antrian_admisi);
    EXPECT_TRUE(menus->checkin_umum);
    EXPECT_FALSE(read(R"("updater": [false])").updater->enabled);
    EXPECT_EQ(read(R"("updater": {})").updater->server_url,
              kps::config::default_update_manifest_url());

    const auto bio = read(R"("biometric": ["a", "b", "c", "d", "e"])").biometric;
    EXPECT_EQ(bio->methods, kps::config::BiometricMethods::Both);
    EXPECT_TRUE(bio->auto_warmup);
    EXPECT_EQ(
        read(R"("biometric": ["a", "b", "c", "d", "e", {"frista": null}])").biometric->methods,
        kps::config::BiometricMethods::Frista);
    EXPECT_FALSE(read(R"("biometric": null)").biometric);

    const auto hospital =
        read(R"("hospital": ["n", "a", "c", "p", "t", "e", "k", false, false, "", null])").hospital;
    EXPECT_FALSE(hospital.auto_print_barcode);
    EXPECT_EQ(hospital.location, "");
    EXPECT_FALSE(hospital.logo);
    EXPECT_EQ(
        read(
            R"("hospital": {"Name": "x", "name": "n", "address": "a", "city": "c", "province": "p", "phone": "t", "email": "e", "kiosk_id": "k", "logo": ""})")
            .hospital.logo,
        "");

    const auto bpjs = read(R"("bpjs": ["c", "s", "k"])").bpjs;
    EXPECT_EQ(bpjs.base_url_antrean, kps::config::default_base_url_antrean());
    EXPECT_EQ(
        read(
            R"("bpjs": {"cons_id": "c", "secret_key": "s", "user_key": "k", "base_url_vclaim": ""})")
            .bpjs.base_url_vclaim,
        "");

    EXPECT_EQ(
        read(
            R"("database": {"host": "h", "port": 0, "user": "u", "password": "p", "database": "d"})")
            .database.port,
        0);
    EXPECT_EQ(read(R"("database": ["h", 65535, "u", "p", "d"])").database.port, 65535);
    EXPECT_EQ(read(R"("excluded_poli": [])").excluded_poli->size(), 0u);
    EXPECT_EQ(read(R"("sistem_antrian_url": null)").sistem_antrian_url, std::nullopt);
    EXPECT_EQ(read(R"("sep_pdf_dir": "C:\\SEP")").sep_pdf_dir, "C:\\SEP");
    EXPECT_EQ(read(R"("sep_pdf_dir": "\ud83d\ude00 \u00e9\/")").sep_pdf_dir,
              "\xF0\x9F\x98\x80 \xC3\xA9/");
    EXPECT_EQ(read(R"("x": 1, "x": [1, {"y": [2.5e-3, -0, true, null]}])").printer_name, "P");
}

TEST(ConfigTextReader, ArrayFormOfTheRecord) {
    const std::string six =
        R"([["h", 1, "u", "p", "d"], ["c", "s", "k"], ["a", "b", "c", "d"], ["a", "b", "c", "d", "e", "f", "g"], null, "P"])";
    const auto config = parse_app_config_text(six);
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->sep_pdf_dir, default_app_config().sep_pdf_dir);
    EXPECT_FALSE(config->excluded_poli);
    const std::string thirteen =
        six.substr(0, six.size() - 1) + R"(, "S", null, null, null, null, null, 1])";
    EXPECT_EQ(error_of(thirteen), "trailing characters at line 1 column 149");
    EXPECT_EQ(error_of(six.substr(0, six.size() - 1) + ",]"),
              "trailing comma at line 1 column 113");
    EXPECT_EQ(error_of(six.substr(0, six.size() - 1)),
              "EOF while parsing a list at line 1 column 111");
}

// Text of any shape (the update manifest) is read by the same rules, into the value that a
// lenient reader would build, and fails with the same texts.
TEST(JsonTextReader, ReadsAnyValue) {
    using kps::common::Json;
    using kps::config::parse_json_text;
    const std::vector<std::string> texts = {
        R"({"version":"1.3.0","platforms":{"linux-x86_64":{"url":"u"}},"n":[1,-2,3.5,null]})",
        R"([true,false,"\u00e9\n\"",{"a":{}},[]])",
        "-9223372036854775808",
        "18446744073709551615",
        "1e3",
        R"("x")",
        " \t\r\n{ } ",
        nested(127)};
    for (const std::string& text : texts) {
        const auto read = parse_json_text(text);
        ASSERT_TRUE(read) << text << ": " << read.error();
        EXPECT_EQ(*read, Json::parse(text)) << text;
    }
    const auto twice = parse_json_text(R"({"version":"1.0","version":"9.9"})");
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->dump(), R"({"version":"9.9"})")
        << "a member named twice keeps its later value";
    EXPECT_TRUE(parse_json_text("18446744073709551616")->is_number_float());
}

TEST(JsonTextReader, ErrorTexts) {
    using kps::config::parse_json_text;
    const Case cases[] = {
        {"after the value", R"({"version":"1.3.0"} x)", "trailing characters at line 1 column 21"},
        {"two objects", R"({"a":1}{"b":2})", "trailing characters at line 1 column 8"},
        {"byte-order mark", "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"trailing NUL", std::string("{}\0", 3), "trailing characters at line 1 column 3"},
        {"too deep", nested(128), "recursion limit exceeded at line 1 column 128"},
        {"empty", "", "EOF while parsing a value at line 1 column 0"},
        {"HTML", "<html></html>", "expected value at line 1 column 1"},
        {"cut short", "{\"a\":[1,", "EOF while parsing a value at line 1 column 8"},
        {"trailing comma", "[1,]", "trailing comma at line 1 column 4"},
        {"bare key", "{a:1}", "key must be a string at line 1 column 2"},
        {"second line", "{\n\"a\" 1}", "expected `:` at line 2 column 5"},
    };
    for (const auto& c : cases) {
        const auto read = parse_json_text(c.text);
        ASSERT_FALSE(read) << c.what;
        EXPECT_EQ(read.error(), c.error) << c.what;
    }
}

}  // namespace
