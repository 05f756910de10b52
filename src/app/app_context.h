// The application context: the fixed data the kiosk starts with (identity, version, the
// window "main", the updater's trust anchor and the embedded page), built once at start-up.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "platform/embedded_asset.h"
#include "platform/webview_app.h"

namespace kps::app {

// The release version, "1.2.17"; the update check reports and compares it.
std::string_view app_version();

// The public key that verifies downloaded update installers: the Base64 text (152
// characters) of a minisign public-key file. A build setting (KPS_UPDATER_PUBKEY).
std::string_view updater_pubkey();

// The update manifest address of the maker's server. A build setting (KPS_UPDATER_ENDPOINT).
std::string_view updater_endpoint();

struct UpdaterSettings {
    std::string endpoint;
    std::string pubkey;
    bool insecure_transport = true;  // plain-http endpoints are accepted
};

struct AppContext {
    std::string product_name;
    std::string version;
    std::string identifier;  // also names the web view's data folder
    std::string short_name;
    platform::WindowSettings main_window;
    UpdaterSettings updater;
    std::span<const platform::EmbeddedAsset> assets;
};

// Builds the context; fails when the embedded page or the updater key is unusable.
std::expected<AppContext, std::string> generate_context();

// Checks the form of an updater key; the error says what is wrong with it.
std::expected<void, std::string> check_updater_pubkey(std::string_view pubkey);

}  // namespace kps::app
