// The configuration file store in a temporary application-data folder.
#include "config/config_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "store_fixture.h"

namespace kps::config::testing {
namespace {

const char* const kNoFileLine =
    "[CONFIG] ℹ️ Tidak ada berkas konfigurasi lokal ditemukan (config.json / config.enc). "
    "Menggunakan konfigurasi dasar (Setup Wizard dibutuhkan).";
const char* const kReleaseLine =
    "[SECURITY] 🔒 [RELEASE] Mengenkripsi config.json ke config.enc dan menghapus file plain "
    "text!";

struct Logged {
    AppConfig config;
    std::string out;
    std::string err;
};

Logged load_logged() {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Logged logged{load_app_config(), "", ""};
    logged.out = ::testing::internal::GetCapturedStdout();
    logged.err = ::testing::internal::GetCapturedStderr();
    return logged;
}

AppConfig sample() {
    return parse_app_config_text(sample_config_text()).value();
}

TEST_F(StoreTest, EmptyFolderGivesDefaultsAndWritesNothing) {
    const auto first = load_logged();
    EXPECT_EQ(first.config, default_app_config());
    EXPECT_EQ(first.out, std::string(kNoFileLine) + "\n");
    EXPECT_TRUE(fs::is_directory(folder()));
    EXPECT_TRUE(fs::is_empty(folder()));
}

TEST_F(StoreTest, PlainFileReplacesOlderStoreAndIsDeleted) {
    auto older = default_app_config();
    older.printer_name = "older";
    write_text(enc(), encrypt_config_text(serialize_app_config_pretty(older)));
    write_text(json(), sample_config_text());

    const auto loaded = load_logged();
    EXPECT_EQ(loaded.config, sample());
    EXPECT_EQ(loaded.out, std::string(kReleaseLine) + "\n");
    EXPECT_FALSE(fs::exists(json()));
    EXPECT_EQ(stored_config(enc()), sample());
    EXPECT_EQ(load_logged().config, sample());
}

TEST_F(StoreTest, UnparsablePlainFileFallsBackToTheStore) {
    write_text(enc(), encrypt_config_text(serialize_app_config_pretty(sample())));
    write_text(json(), "{\"database\": ");
    const auto loaded = load_logged();
    EXPECT_EQ(loaded.config, sample());
    EXPECT_EQ(loaded.err,
              "[CONFIG] ❌ Gagal mem-parse file config.json: EOF while parsing a value at line 1 "
              "column 13. Memeriksa file config.enc...\n");
    EXPECT_TRUE(fs::exists(json()));
}

TEST_F(StoreTest, UnparsablePlainFileAloneGivesDefaults) {
    write_text(json(), "{}");
    const auto loaded = load_logged();
    EXPECT_EQ(loaded.config, default_app_config());
    EXPECT_NE(loaded.err.find("missing field `database` at line 1 column 2"), std::string::npos);
    EXPECT_EQ(loaded.out, std::string(kNoFileLine) + "\n");
    EXPECT_TRUE(fs::exists(json()));
}

TEST_F(StoreTest, DamagedStoreGivesDefaultsAndStaysUnchanged) {
    const std::string full = encrypt_config_text(serialize_app_config_pretty(sample()));
    const std::string damaged[] = {
        "not base64 at all",
        // Well-formed, but enciphered under another key.
        "q83vEjRWeJCrze8SNFZ4kKvN7xI0VniQq83vEjRWeJA=",
        full.substr(0, full.size() / 8 * 4),
        "",
    };
    for (const std::string& content : damaged) {
        write_text(enc(), content);
        const auto loaded = load_logged();
        EXPECT_EQ(loaded.config, default_app_config()) << content;
        EXPECT_EQ(loaded.out, std::string(kNoFileLine) + "\n") << content;
        EXPECT_EQ(read_text(enc()), content);
    }
}

TEST_F(StoreTest, BlankBaseUrlsAreFilled) {
    write_text(json(), sample_config_text("10.0.0.5", " \\t\\u3000 "));
    const auto imported = load_logged().config;
    EXPECT_EQ(imported.bpjs.base_url_vclaim, default_base_url_vclaim());
    EXPECT_EQ(stored_config(enc()).bpjs.base_url_vclaim, default_base_url_vclaim());

    // A blank value inside config.enc is filled at each load and never written back.
    const std::string blank_store = encrypt_config_text(serialize_app_config_pretty(
        parse_app_config_text(sample_config_text("10.0.0.5", "")).value()));
    write_text(enc(), blank_store);
    EXPECT_EQ(load_logged().config.bpjs.base_url_vclaim, default_base_url_vclaim());
    EXPECT_EQ(read_text(enc()), blank_store);
}

TEST_F(StoreTest, WriteStoresOneLineOwnerOnlyAndDeletesPlainFile) {
    write_text(json(), "{");
    auto config = sample();
    config.bpjs.base_url_antrean = "";
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(write_config_enc(config));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[CONFIG] 🔒 Berhasil menyimpan konfigurasi terenkripsi AES-256 ke " +
                       enc().string() + "\n");
    EXPECT_EQ(config.bpjs.base_url_antrean, "") << "the caller's value is not changed";
    EXPECT_FALSE(fs::exists(json()));

    const std::string content = read_text(enc());
    EXPECT_EQ(content.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(decrypt_config_text(content).value(), serialize_app_config_pretty([&] {
                  auto filled = config;
                  filled.bpjs.base_url_antrean = default_base_url_antrean();
                  return filled;
              }()));
    struct stat st {};
    ASSERT_EQ(stat(enc().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Nothing but the store is left behind: no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
}

TEST_F(StoreTest, WriteFailureNamesTheSystemError) {
    // The application-data folder is a plain file, so the configuration folder cannot exist.
    fs::remove_all(appdata());
    write_text(appdata(), "x");
    const auto written = write_config_enc(sample());
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "Gagal menyimpan config.enc: Not a directory (os error 20)");
    EXPECT_EQ(load_logged().config, default_app_config());
}

TEST_F(StoreTest, CurrentFolderFileIsImportedWithoutContentTest) {
    write_text(enc(), encrypt_config_text(serialize_app_config_pretty(sample())));
    write_text(cwd() / "config.json", "not json");
    const auto first = load_logged();
    EXPECT_NE(first.out.find("[CONFIG] 📥 Menemukan config.json eksternal dari teknisi di " +
                             (cwd() / "config.json").string() + ". Menyalin ke APPDATA!"),
              std::string::npos)
        << first.out;
    EXPECT_FALSE(fs::exists(cwd() / "config.json"));
    EXPECT_FALSE(fs::exists(enc())) << "the import deletes config.enc";
    EXPECT_EQ(first.config, default_app_config());
    // Every load tries the imported file again until a save deletes it.
    const auto second = load_logged();
    EXPECT_NE(second.err.find("Gagal mem-parse file config.json: expected ident"),
              std::string::npos);
    EXPECT_EQ(second.out, std::string(kNoFileLine) + "\n");
    ASSERT_TRUE(write_config_enc(sample()));
    EXPECT_FALSE(fs::exists(json()));
    EXPECT_EQ(load_logged().config, sample());
}

TEST_F(StoreTest, UnreadableConfigJsonIsPassedOverWithoutHarm) {
    // A folder named config.json cannot be read: it is no configuration and no import, and
    // nothing is deleted on its account.
    const std::string stored = encrypt_config_text(serialize_app_config_pretty(sample()));
    const fs::path places[] = {json(), cwd() / "config.json", volumes() / "E" / "config.json"};
    for (const fs::path& place : places) {
        write_text(enc(), stored);
        fs::create_directories(place);
        const auto loaded = load_logged();
        EXPECT_EQ(loaded.config, sample()) << place;
        EXPECT_EQ(loaded.out, "") << place;
        EXPECT_EQ(loaded.err, "") << place;
        EXPECT_EQ(read_text(enc()), stored) << place;
        EXPECT_TRUE(fs::is_directory(place)) << place;
        fs::remove(place);
    }
}

TEST_F(StoreTest, VolumeFileNeedsBothMarkers) {
    const fs::path e = volumes() / "E" / "config.json";
    const fs::path f = volumes() / "F" / "config.json";
    write_text(e, R"({"database": {}})");
    write_text(f, sample_config_text("10.9.9.9"));
    const auto loaded = load_logged();
    EXPECT_EQ(loaded.config.database.host, "10.9.9.9");
    EXPECT_TRUE(fs::exists(e)) << "a file without \"bpjs\" stays on its volume";
    EXPECT_FALSE(fs::exists(f));
    EXPECT_FALSE(fs::exists(json()));
    EXPECT_EQ(stored_config(enc()).database.host, "10.9.9.9");
}

TEST_F(StoreTest, VolumesAreSearchedInAlphabeticalOrder) {
    write_text(volumes() / "USB-B" / "config.json", sample_config_text("b"));
    write_text(volumes() / "USB-A" / "config.json", sample_config_text("a"));
    EXPECT_EQ(load_logged().config.database.host, "a");
    EXPECT_EQ(load_logged().config.database.host, "b");
    EXPECT_EQ(load_logged().config.database.host, "b");
}

TEST_F(StoreTest, OlderStoreInCurrentFolderIsCopied) {
    const std::string content = encrypt_config_text(serialize_app_config_pretty(sample()));
    write_text(cwd() / "config.enc", content);
    EXPECT_EQ(load_logged().config, sample());
    EXPECT_EQ(read_text(enc()), content);
    EXPECT_TRUE(fs::exists(cwd() / "config.enc")) << "the older store stays where it was";
}

TEST_F(StoreTest, PlainFileInsideTheFolderIsNotDeletedAsItsOwnSource) {
    write_text(json(), sample_config_text());
    kps::testing::WorkingDir in(folder());
    EXPECT_EQ(load_logged().config, sample());
    EXPECT_EQ(stored_config(enc()), sample());
}

TEST_F(StoreTest, FactoryReset) {
    ::testing::internal::CaptureStdout();
    reset_factory_settings();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[CONFIG] 🧹 Pengaturan pabrik berhasil di-reset. Berkas config telah dibersihkan "
              "dari " +
                  folder().string() + "\n");

    ASSERT_TRUE(write_config_enc(sample()));
    write_text(json(), "{");
    ::testing::internal::CaptureStdout();
    reset_factory_settings();
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(fs::exists(enc()));
    EXPECT_FALSE(fs::exists(json()));
    EXPECT_EQ(load_logged().config, default_app_config());
}

TEST(ApplicationDataFolder, FallsBackToXdgThenHome) {
    kps::testing::ScopedEnv env;
    env.unset("APPDATA");
    env.set("XDG_CONFIG_HOME", "/srv/xdg");
    EXPECT_EQ(application_data_folder(), fs::path("/srv/xdg"));
    env.set("XDG_CONFIG_HOME", "");
    env.set("HOME", "/home/kiosk");
    EXPECT_EQ(application_data_folder(), fs::path("/home/kiosk/.config"));
    env.set("APPDATA", "");
    EXPECT_EQ(application_data_folder(), fs::path(""));
    env.set("APPDATA", "/data/\xff");
    EXPECT_EQ(application_data_folder(), fs::path("/home/kiosk/.config"));
}

}  // namespace
}  // namespace kps::config::testing
