// The direct update: downloads a release installer with progress events to the page, verifies
// its minisign signature against the build's updater key, starts it with "/S" and ends the
// kiosk so the installer can replace it.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "common/json.h"
#include "platform/app_events.h"

namespace kps::config {

struct UpdateProgressPayload {
    std::uint64_t downloaded = 0;
    std::uint64_t total = 0;
    std::uint8_t percentage = 0;
    std::string status;
};

void to_json(common::Json& j, const UpdateProgressPayload& p);

// Whole percent of `downloaded` out of `total`, truncated and capped at 100; 0 without total.
std::uint8_t download_percentage(std::uint64_t downloaded, std::uint64_t total);

// Where the installer's signature is published: the installer address with ".minisig"
// added to its path.
std::string signature_url_for(const std::string& download_url);

// Body of the command `download_and_install_direct_update`. A build without an updater key
// refuses before downloading anything.
std::expected<std::string, std::string> download_and_install_direct_update(
    const std::shared_ptr<platform::AppEvents>& app, const std::string& download_url);

}  // namespace kps::config
