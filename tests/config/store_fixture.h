// A throwaway application-data folder, current folder and volume folder for the store's tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "config/app_config.h"
#include "config/app_config_json.h"
#include "config/config_crypto.h"
#include "scoped_env.h"

namespace kps::config::testing {

namespace fs = std::filesystem;

// A complete configuration as a technician writes it.
inline std::string sample_config_text(const std::string& host = "10.0.0.5",
                                      const std::string& vclaim = "https://vclaim.test/rest") {
    return R"({
  "database": {"host": ")" +
           host + R"(", "port": 3307, "user": "kiosk", "password": "Rahasia#1", "database": "sik"},
  "bpjs": {"cons_id": "1234", "secret_key": "s3cr3t", "user_key": "uk", "base_url_vclaim": ")" +
           vclaim + R"("},
  "satusehat": {"host_hybrid_web": "10.0.0.9", "port_web": "80", "hybrid_web": "webapps", "default_agent_nik": "327"},
  "hospital": {"name": "RSU Sehat", "address": "Jl. Merdeka", "city": "Bandung", "province": "Jabar", "phone": "022", "email": "rs@x.id", "kiosk_id": "K-2"},
  "printer_name": "TM-T82"
})";
}

inline std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The configuration stored in a config.enc.
inline AppConfig stored_config(const fs::path& enc) {
    auto plain = decrypt_config_text(read_text(enc));
    EXPECT_TRUE(plain) << plain.error();
    auto config = parse_app_config_text(plain.value_or(""));
    EXPECT_TRUE(config) << config.error();
    return config.value_or(AppConfig{});
}

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kps-config-store.XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(appdata());
        fs::create_directories(cwd());
        fs::create_directories(volumes());
        env_.set("APPDATA", appdata());
        env_.set("KPS_VOLUME_ROOTS", volumes());
        in_cwd_.emplace(cwd());
    }
    void TearDown() override {
        in_cwd_.reset();
        fs::remove_all(root_);
    }

    fs::path appdata() const { return root_ / "appdata"; }
    fs::path folder() const { return appdata() / "KerovanaSulvakiSEP"; }
    fs::path enc() const { return folder() / "config.enc"; }
    fs::path json() const { return folder() / "config.json"; }
    fs::path cwd() const { return root_ / "cwd"; }
    fs::path volumes() const { return root_ / "volumes"; }

    fs::path root_;
    kps::testing::ScopedEnv env_;
    std::optional<kps::testing::WorkingDir> in_cwd_;
};

}  // namespace kps::config::testing
