// Runs insurer commands through the kiosk's real dispatcher (kps-invoke) with a saved
// configuration whose insurer bases point at a simulator, in a throwaway application-data
// folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/json.h"
#include "config/app_config.h"
#include "config/app_config_json.h"
#include "insurer_sim.h"
#include "run_process.h"

namespace kps::bpjs::testing {

using common::Json;

// The simulator's credentials, as the configuration names them.
inline Json sim_credentials() {
    return Json{{"consId", "1234"}, {"secretKey", "rahasia"}, {"userKey", "uk-123"}};
}

class KioskInvoke {
  public:
    explicit KioskInvoke(const sim::InsurerSim& sim) {
        std::string pattern = std::filesystem::temp_directory_path() / "kps-bpjs-invoke.XXXXXX";
        root_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(root_ / "appdata" / "KerovanaSulvakiSEP");
        std::filesystem::create_directories(root_ / "cwd");
        config_ = config::default_app_config();
        config_.bpjs = {"1234", "rahasia", "uk-123", sim.url("/vclaim-rest"),
                        sim.url("/antreanrs")};
        // Nothing listens there: the database is unreachable unless a test says otherwise.
        config_.database = {"127.0.0.1", 1, "kiosk", "x", "sik"};
        save();
    }
    ~KioskInvoke() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    config::AppConfig& config() { return config_; }
    // Saves the configuration as a technician's plain file that the kiosk takes in.
    void save() {
        std::filesystem::remove(root_ / "appdata" / "KerovanaSulvakiSEP" / "config.enc");
        std::ofstream(root_ / "appdata" / "KerovanaSulvakiSEP" / "config.json")
            << config::serialize_app_config_pretty(config_);
    }

    tools::ProcessResult run(const std::string& command, const Json& args) const {
        return tools::run_process(
            {KPS_INVOKE_PATH, command, common::dump_compact(args)},
            {{"APPDATA", (root_ / "appdata").string()}, {"KPS_VOLUME_ROOTS", ""}},
            (root_ / "cwd").string());
    }

  private:
    std::filesystem::path root_;
    config::AppConfig config_;
};

// The one answer line of kps-invoke, without its line feed.
inline std::string answer(const tools::ProcessResult& result) {
    std::string out = result.out;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// True when `log` holds every one of `lines` as a whole line, in this order.
inline ::testing::AssertionResult has_lines_in_order(const std::string& log,
                                                     const std::vector<std::string>& lines) {
    std::size_t at = 0;
    for (const auto& line : lines) {
        std::size_t found = log.find(line + "\n", at);
        while (found != std::string::npos && found != 0 && log[found - 1] != '\n')
            found = log.find(line + "\n", found + 1);
        if (found == std::string::npos)
            return ::testing::AssertionFailure()
                   << "missing line (in order): " << line << "\nlog:\n"
                   << log;
        at = found + line.size() + 1;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kps::bpjs::testing
