// The settings commands driven from outside through kps-invoke, with APPDATA pointed at a
// temporary folder.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "config/build_settings.h"
#include "config/config_store.h"
#include "run_process.h"
#include "store_fixture.h"

namespace kps::config::testing {
namespace {

using common::Json;

class SettingsCommands : public StoreTest {
  protected:
    tools::ProcessResult invoke(const std::vector<std::string>& args,
                                const std::string& working_dir = "") {
        std::vector<std::string> argv{KPS_INVOKE_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        return remember(
            tools::run_process(argv, env(), working_dir.empty() ? cwd().string() : working_dir));
    }

    // Runs kps-invoke with `volume` mounted read-only, as a write-protected stick is.
    tools::ProcessResult invoke_with_read_only(const fs::path& volume,
                                               const std::vector<std::string>& args) {
        std::vector<std::string> argv{
            "unshare",
            "-rm",
            "sh",
            "-c",
            R"(mount --bind "$1" "$1" && mount -o remount,ro,bind "$1" "$1" && shift && exec "$@")",
            "sh",
            volume.string(),
            KPS_INVOKE_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        return remember(tools::run_process(argv, env(), cwd().string()));
    }

    std::map<std::string, std::string> env() const {
        return {{"APPDATA", appdata().string()}, {"KPS_VOLUME_ROOTS", volumes().string()}};
    }

    // Every log line of the test, to check that no secret ever shows.
    tools::ProcessResult remember(tools::ProcessResult r) {
        logs_ += r.err;
        return r;
    }

    void TearDown() override {
        for (const char* secret : {"Rahasia#1", "s3cr3t", "9876"}) {
            EXPECT_EQ(logs_.find(secret), std::string::npos) << secret << " in\n" << logs_;
        }
        StoreTest::TearDown();
    }

    std::string logs_;
};

Json ok_of(const tools::ProcessResult& r) {
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    auto line = Json::parse(r.out, nullptr, false);
    return line.is_object() && line.contains("ok") ? line["ok"] : Json("no ok reply: " + r.out);
}

std::string error_of(const tools::ProcessResult& r) {
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    auto line = Json::parse(r.out, nullptr, false);
    return line.is_object() && line.contains("error") ? line["error"].get<std::string>()
                                                      : "no error reply: " + r.out;
}

std::string hex(const unsigned char* bytes, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += fmt::format("{:02x}", bytes[i]);
    return out;
}

std::string save_args(const AppConfig& config) {
    Json args = Json::object();
    args["config"] = Json(config);
    return args.dump();
}

TEST_F(SettingsCommands, EmptyFolderRepliesTheDefaults) {
    const auto r = invoke({"get_app_config"});
    EXPECT_EQ(ok_of(r), Json(default_app_config()));
    EXPECT_NE(r.err.find("[VESTRA-BACKEND] Membaca konfigurasi aplikasi...\n[CONFIG] ℹ️"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ok_of(invoke({"check_app_configured"})), Json(false));
}

TEST_F(SettingsCommands, SaveWritesABase64LineThatOpensslDeciphers) {
    const AppConfig config = parse_app_config_text(sample_config_text()).value();
    const auto saved = invoke({"save_app_config", save_args(config)});
    EXPECT_EQ(ok_of(saved), Json(nullptr));
    EXPECT_NE(saved.err.find("[VESTRA-BACKEND] Menyimpan konfigurasi aplikasi baru...\n"),
              std::string::npos);

    const std::string content = read_text(enc());
    EXPECT_EQ(content.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(build::kConfigPassphrase.data()),
           build::kConfigPassphrase.size(), digest);
    const auto deciphered =
        tools::run_process({"openssl", "enc", "-d", "-aes-256-cbc", "-base64", "-A", "-K",
                            hex(digest, 32), "-iv", hex(digest + 16, 16), "-in", enc().string()});
    EXPECT_EQ(deciphered.exit_code, 0) << deciphered.err;
    EXPECT_EQ(deciphered.out, serialize_app_config_pretty(config));

    EXPECT_EQ(ok_of(invoke({"get_app_config"})), Json(config));
    EXPECT_EQ(ok_of(invoke({"check_app_configured"})), Json(true));
}

TEST_F(SettingsCommands, RejectedConfigurationSavesNothing) {
    EXPECT_EQ(error_of(invoke({"save_app_config", "{}"})),
              "invalid args `config` for command `save_app_config`: command save_app_config "
              "missing required key config");
    EXPECT_EQ(error_of(invoke({"save_app_config", R"({"config": {"printer_name": "x"}})"})),
              "invalid args `config` for command `save_app_config`: missing field `database`");
    EXPECT_FALSE(fs::exists(enc()));
}

TEST_F(SettingsCommands, TechnicianFileInTheCurrentFolderIsImported) {
    write_text(cwd() / "config.json", sample_config_text("10.1.1.1"));
    const auto r = invoke({"get_app_config"});
    EXPECT_EQ(ok_of(r)["database"]["host"], "10.1.1.1");
    EXPECT_NE(r.err.find("Menemukan config.json eksternal dari teknisi di " +
                         (cwd() / "config.json").string()),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(cwd() / "config.json"));
    EXPECT_FALSE(fs::exists(json()));
    EXPECT_EQ(stored_config(enc()).database.host, "10.1.1.1");
}

TEST_F(SettingsCommands, OlderConfigurationInTheProgramFolderEndsTheSearchEvenUncopied) {
    // kps-invoke in a program folder of its own, whose older config.json cannot be read.
    const fs::path program = root_ / "program";
    fs::create_directories(program / "config.json");
    fs::copy_file(KPS_INVOKE_PATH, program / "kps-invoke");
    const std::string older = encrypt_config_text(
        serialize_app_config_pretty(parse_app_config_text(sample_config_text()).value()));
    write_text(cwd() / "config.enc", older);

    const auto r = remember(tools::run_process(
        {(program / "kps-invoke").string(), "get_app_config"}, env(), cwd().string()));
    EXPECT_EQ(ok_of(r), Json(default_app_config()));
    EXPECT_FALSE(fs::exists(enc())) << "the current folder is not searched after the program's";
    EXPECT_EQ(read_text(cwd() / "config.enc"), older);
    EXPECT_TRUE(fs::is_directory(program / "config.json"));
}

TEST_F(SettingsCommands, Import) {
    Json bad = Json::object();
    bad["jsonContent"] = "{";
    EXPECT_EQ(error_of(invoke({"import_config_json_cmd", bad.dump()})),
              "Format berkas JSON tidak valid: EOF while parsing an object at line 1 column 1");
    EXPECT_FALSE(fs::exists(enc()));

    Json good = Json::object();
    good["jsonContent"] = sample_config_text("10.2.2.2", "");
    const auto r = invoke({"import_config_json_cmd", good.dump()});
    const Json reply = ok_of(r);
    EXPECT_EQ(reply["database"]["host"], "10.2.2.2");
    EXPECT_EQ(reply["bpjs"]["base_url_vclaim"], "") << "the reply shows the text as read";
    EXPECT_EQ(stored_config(enc()).bpjs.base_url_vclaim, default_base_url_vclaim());
    EXPECT_NE(
        r.err.find("[VESTRA-BACKEND] ✅ Berhasil mengimpor dan mengenkripsi konfigurasi baru!"),
        std::string::npos);

    Json missing = Json::object();
    missing["jsonContent"] = R"({"database": ["h", 1, "u", "p", "d"]})";
    EXPECT_EQ(error_of(invoke({"import_config_json_cmd", missing.dump()})),
              "Format berkas JSON tidak valid: missing field `bpjs` at line 1 column 37");
    EXPECT_EQ(stored_config(enc()).database.host, "10.2.2.2");
}

TEST_F(SettingsCommands, ConfiguredTestLooksAtTheStoredHost) {
    const struct {
        const char* host;
        bool configured;
    } cases[] = {{"localhost", false},
                 {" localhost ", true},
                 {"LOCALHOST", true},
                 {" \t", false},
                 {"db.rs.local", true}};
    for (const auto& c : cases) {
        auto config = parse_app_config_text(sample_config_text()).value();
        config.database.host = c.host;
        ok_of(invoke({"save_app_config", save_args(config)}));
        EXPECT_EQ(ok_of(invoke({"check_app_configured"})), Json(c.configured)) << c.host;
    }
    auto no_cons_id = parse_app_config_text(sample_config_text()).value();
    no_cons_id.bpjs.cons_id = " ";
    ok_of(invoke({"save_app_config", save_args(no_cons_id)}));
    EXPECT_EQ(ok_of(invoke({"check_app_configured"})), Json(false));
}

TEST_F(SettingsCommands, FactoryResetLogsBeforeItsBody) {
    ok_of(invoke(
        {"save_app_config", save_args(parse_app_config_text(sample_config_text()).value())}));
    const auto r = invoke({"reset_factory_settings_cmd"});
    EXPECT_EQ(ok_of(r), Json(nullptr));
    EXPECT_NE(r.err.find(
                  "[VESTRA-BACKEND] ⚠️ Mereset aplikasi ke pengaturan pabrik...\n[CONFIG] 🧹 "
                  "Pengaturan pabrik berhasil di-reset. Berkas config telah dibersihkan dari " +
                  folder().string() + "\n"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(enc()));
    EXPECT_EQ(ok_of(invoke({"get_app_config"})), Json(default_app_config()));
}

TEST_F(SettingsCommands, WriteProtectedStickIsImportedOnce) {
    const fs::path stick = volumes() / "KIOSK-USB";
    write_text(stick / "config.json", sample_config_text("10.3.3.3"));

    const auto first = invoke_with_read_only(stick, {"get_app_config"});
    EXPECT_EQ(ok_of(first)["database"]["host"], "10.3.3.3");
    ASSERT_TRUE(fs::exists(stick / "config.json")) << "the stick is write-protected\n" << first.err;

    // Settings saved on the kiosk survive the next loads while the stick stays in.
    auto edited = parse_app_config_text(sample_config_text("10.4.4.4")).value();
    edited.security = SecurityConfig{"9876", "9876"};
    ok_of(invoke_with_read_only(stick, {"save_app_config", save_args(edited)}));
    EXPECT_EQ(ok_of(invoke_with_read_only(stick, {"get_app_config"}))["database"]["host"],
              "10.4.4.4");

    // A different file on the stick is a new import.
    write_text(stick / "config.json", sample_config_text("10.5.5.5"));
    EXPECT_EQ(ok_of(invoke_with_read_only(stick, {"get_app_config"}))["database"]["host"],
              "10.5.5.5");

    // Taken out and put back, the stick's file is imported again.
    const std::string content = read_text(stick / "config.json");
    fs::remove(stick / "config.json");
    EXPECT_EQ(ok_of(invoke({"get_app_config"}))["database"]["host"], "10.5.5.5");
    ok_of(invoke({"save_app_config", save_args(edited)}));
    write_text(stick / "config.json", content);
    EXPECT_EQ(ok_of(invoke_with_read_only(stick, {"get_app_config"}))["database"]["host"],
              "10.5.5.5");
}

}  // namespace
}  // namespace kps::config::testing
