#include "saved_configuration.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "common/json.h"

namespace kps::db::testing {

std::string database_config_json(const ConnectParams& p) {
    common::Json config = common::Json::object();
    config["host"] = p.host;
    config["port"] = p.port;
    config["user"] = p.user;
    config["password"] = p.password;
    config["database"] = p.database;
    return config.dump();
}

SavedConfiguration::SavedConfiguration() {
    char name[] = "/tmp/kps-appdata.XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = name;
}

SavedConfiguration::~SavedConfiguration() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

tools::ProcessResult SavedConfiguration::invoke(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {KPS_INVOKE_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return tools::run_process(argv, {{"APPDATA", folder_}}, folder_);
}

void SavedConfiguration::save_database(const ConnectParams& params) const {
    const auto defaults = invoke({"get_app_config"});
    const auto read = common::parse_json(defaults.out);
    if (defaults.exit_code != 0 || !read) {
        throw std::runtime_error("get_app_config: " + defaults.out + defaults.err);
    }
    common::Json config = read->at("ok");
    config["database"] = *common::parse_json(database_config_json(params));
    common::Json save_args = common::Json::object();
    save_args["config"] = config;
    const auto stored = invoke({"save_app_config", save_args.dump()});
    if (stored.exit_code != 0)
        throw std::runtime_error("save_app_config: " + stored.out + stored.err);
}

}  // namespace kps::db::testing
