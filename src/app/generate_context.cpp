#include <algorithm>

#include "app/app_context.h"
#include "app/page_assets.h"
#include "common/build_info.h"
#include "common/minisign.h"

namespace kps::app {

std::expected<AppContext, std::string> generate_context() {
    AppContext context{
        .product_name = "Kerovana Sulvaki SEP",
        .version = std::string(common::app_version()),
        .identifier = "id.rumahsakit.kerovanasulvakisep",
        .short_name = "kerovana-sulvaki-sep",
        .main_window = {.label = "main",
                        .page = "index.html",
                        .title = "KEROVANA PASIEN SULVAKI",
                        .width = 1280,
                        .height = 800,
                        .min_width = 1024,
                        .min_height = 768,
                        .maximized = true,
                        .decorations = true,
                        .resizable = true},
        .updater_pubkey = std::string(common::updater_pubkey()),
        .assets = page_assets(),
    };
    // A build without a key runs and refuses direct updates; a key given but unreadable is a
    // broken build.
    if (!context.updater_pubkey.empty()) {
        if (auto key = common::parse_minisign_public_key(context.updater_pubkey); !key) {
            return std::unexpected("updater public key: " + key.error());
        }
    }
    if (std::ranges::none_of(context.assets,
                             [](const auto& asset) { return asset.key == "/index.html"; })) {
        return std::unexpected("the embedded page has no /index.html");
    }
    return context;
}

}  // namespace kps::app
