// The update check: asks the update server's manifest whether a newer release is offered.
#pragma once

#include <expected>
#include <string>

#include "common/json.h"

namespace kps::config {

struct UpdateCheckResult {
    bool success = true;
    std::string version;
    std::string notes;
    std::string pub_date;
    std::string current_version;
    bool is_update_available = false;
    std::string download_url;
    std::string raw_response;
};

void to_json(common::Json& j, const UpdateCheckResult& r);

// Reads the manifest fields from a parsed manifest (members of another type count as absent).
UpdateCheckResult read_manifest(const common::Json& manifest, std::string current_version);

// Body of the command `test_updater_endpoint`: one GET of `url` (10 s in all).
std::expected<UpdateCheckResult, std::string> test_updater_endpoint(const std::string& url);

}  // namespace kps::config
