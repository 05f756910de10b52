// A configuration folder of its own for driving commands through the real dispatcher
// (kps-invoke): APPDATA and the working folder point into it, so commands load what a test
// saved there, e.g. the settings of its test database.
#pragma once

#include <string>
#include <vector>

#include "db/connection.h"
#include "run_process.h"

namespace kps::db::testing {

class SavedConfiguration {
  public:
    SavedConfiguration();
    ~SavedConfiguration();
    SavedConfiguration(const SavedConfiguration&) = delete;
    SavedConfiguration& operator=(const SavedConfiguration&) = delete;

    const std::string& folder() const { return folder_; }

    // Runs kps-invoke with `args` (command name, then its JSON arguments) in this folder.
    tools::ProcessResult invoke(const std::vector<std::string>& args) const;

    // Saves the default configuration with `database` settings that reach `params` (through
    // get_app_config and save_app_config); throws when that fails.
    void save_database(const ConnectParams& params) const;

  private:
    std::string folder_;
};

// The `DatabaseConfig` JSON object of `params`.
std::string database_config_json(const ConnectParams& params);

}  // namespace kps::db::testing
