#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "config/app_config.h"
#include "config/app_config_json.h"
#include "scoped_env.h"

namespace {

using kps::config::default_app_config;

TEST(DefaultConfig, FreshKioskValues) {
    const auto config = default_app_config();
    EXPECT_EQ(config.database.host, "localhost");
    EXPECT_EQ(config.database.port, 3306);
    EXPECT_EQ(config.bpjs.base_url_vclaim, kps::config::default_base_url_vclaim());
    EXPECT_TRUE(config.bpjs.base_url_vclaim.ends_with("/vclaim-rest"));
    EXPECT_TRUE(config.bpjs.base_url_antrean.ends_with("/antreanrs"));
    EXPECT_EQ(config.hospital.location, "kps");
    EXPECT_EQ(config.hospital.logo, "/logo-hospital.png");
    EXPECT_TRUE(std::filesystem::path(config.sep_pdf_dir).is_absolute()) << config.sep_pdf_dir;
    EXPECT_TRUE(config.sep_pdf_dir.ends_with("/SEP")) << config.sep_pdf_dir;
    ASSERT_TRUE(config.security.has_value());
    EXPECT_EQ(config.security->admin_pin, "5807");
    EXPECT_EQ(config.security->officer_pin, "5807");
    ASSERT_TRUE(config.excluded_poli.has_value());
    EXPECT_TRUE(config.excluded_poli->empty());
}

// The SEP folder follows the XDG documents folder of the user, as an absolute path.
TEST(DefaultConfig, SepFolderIsInTheUsersDocuments) {
    namespace fs = std::filesystem;
    std::string pattern = fs::temp_directory_path() / "kps-home.XXXXXX";
    const fs::path home = mkdtemp(pattern.data());
    kps::testing::ScopedEnv env;
    env.set("HOME", home);
    env.set("XDG_CONFIG_HOME", home / "conf");
    EXPECT_EQ(default_app_config().sep_pdf_dir, (home / "Documents" / "SEP").string());

    fs::create_directories(home / "conf");
    std::ofstream(home / "conf" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_DOCUMENTS_DIR=\"$HOME/Dokumen\"\n";
    EXPECT_EQ(default_app_config().sep_pdf_dir, (home / "Dokumen" / "SEP").string());

    std::ofstream(home / "conf" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"/srv/arsip\"\n";
    EXPECT_EQ(default_app_config().sep_pdf_dir, "/srv/arsip/SEP");
    fs::remove_all(home);
}

TEST(DefaultConfig, CompactTextHasNullQueueUrlAndEmptyExclusions) {
    const std::string text = kps::config::serialize_app_config_compact(default_app_config());
    EXPECT_TRUE(text.starts_with("{\"database\":{\"host\":\"localhost\",\"port\":3306,")) << text;
    EXPECT_NE(text.find("\"sistem_antrian_url\":null"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\"excluded_poli\":[]}")) << text;
}

}  // namespace
