#include <gtest/gtest.h>

#include "config/app_config.h"
#include "config/app_config_json.h"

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
    EXPECT_EQ(config.sep_pdf_dir, "C:\\SEP");
    ASSERT_TRUE(config.security.has_value());
    EXPECT_EQ(config.security->admin_pin, "5807");
    EXPECT_EQ(config.security->officer_pin, "5807");
    ASSERT_TRUE(config.excluded_poli.has_value());
    EXPECT_TRUE(config.excluded_poli->empty());
}

TEST(DefaultConfig, CompactTextHasNullQueueUrlAndEmptyExclusions) {
    const std::string text = kps::config::serialize_app_config_compact(default_app_config());
    EXPECT_TRUE(text.starts_with("{\"database\":{\"host\":\"localhost\",\"port\":3306,")) << text;
    EXPECT_NE(text.find("\"sistem_antrian_url\":null"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\"excluded_poli\":[]}")) << text;
}

}  // namespace
