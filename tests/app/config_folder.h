// A throwaway application-data folder (APPDATA) for tests of commands that load the stored
// configuration; the configuration is stored as the kiosk stores it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "config/app_config.h"
#include "config/config_store.h"
#include "scoped_env.h"

namespace kps::app::testing {

class ConfigFolder {
  public:
    ConfigFolder() {
        char pattern[] = "/tmp/kps-window-config.XXXXXX";
        root_ = mkdtemp(pattern);
        env_.set("APPDATA", root_);
    }
    ~ConfigFolder() {
        // A program still writing there (a kiosk being ended) may refill a folder being
        // removed; a destructor must not throw, and what is left is only a temporary folder.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ConfigFolder(const ConfigFolder&) = delete;
    ConfigFolder& operator=(const ConfigFolder&) = delete;

    const std::filesystem::path& path() const { return root_; }

    // The environment of a kiosk program started by a test: its browser data in this folder
    // too, no accessibility bus.
    std::map<std::string, std::string> kiosk_env() const {
        return {{"XDG_DATA_HOME", (root_ / "data").string()},
                {"XDG_CACHE_HOME", (root_ / "cache").string()},
                {"NO_AT_BRIDGE", "1"}};
    }

    void store(const config::AppConfig& config) const {
        const auto written = config::write_config_enc(config);
        ASSERT_TRUE(written) << written.error();
    }

  private:
    kps::testing::ScopedEnv env_;
    std::filesystem::path root_;
};

}  // namespace kps::app::testing
