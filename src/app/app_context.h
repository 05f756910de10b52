// The application context: the fixed data the kiosk starts with (identity, version, the
// window "main", the updater's trust anchor and the embedded page), built once at start-up.
#pragma once

#include <expected>
#include <span>
#include <string>

#include "platform/embedded_asset.h"
#include "platform/webview_app.h"

namespace kps::app {

struct AppContext {
    std::string product_name;
    std::string version;
    std::string identifier;  // also names the web view's data folder
    std::string short_name;
    platform::WindowSettings main_window;
    // Base64 minisign public-key file that update installers are verified against; empty in
    // a build given none, which then refuses direct updates.
    std::string updater_pubkey;
    std::span<const platform::EmbeddedAsset> assets;
};

// Builds the context; fails when the embedded page has no document or the build's updater
// key is given but cannot be read, so a broken build stops at start-up rather than at its
// first update.
std::expected<AppContext, std::string> generate_context();

}  // namespace kps::app
