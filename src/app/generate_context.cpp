#include <glib.h>

#include <algorithm>

#include "app/app_context.h"
#include "app/page_assets.h"

namespace kps::app {
namespace {

std::string decode_base64(std::string_view text) {
    gsize size = 0;
    const std::string owned(text);
    guchar* bytes = g_base64_decode(owned.c_str(), &size);
    std::string decoded(reinterpret_cast<const char*>(bytes), size);
    g_free(bytes);
    return decoded;
}

bool is_base64(std::string_view text) {
    return text.size() % 4 == 0 && std::ranges::all_of(text, [](char c) {
               return g_ascii_isalnum(c) || c == '+' || c == '/' || c == '=';
           });
}

}  // namespace

std::expected<void, std::string> check_updater_pubkey(std::string_view pubkey) {
    if (pubkey.size() != 152 || !is_base64(pubkey)) {
        return std::unexpected("updater public key is not 152 characters of Base64");
    }
    // A minisign public-key file: a comment line, then the Base64 of "Ed", the key id and
    // the 32-byte Ed25519 key.
    const std::string file = decode_base64(pubkey);
    const auto newline = file.find('\n');
    if (!file.starts_with("untrusted comment: ") || newline == std::string::npos) {
        return std::unexpected("updater public key is not a minisign public-key file");
    }
    std::string key_line = file.substr(newline + 1);
    if (key_line.ends_with('\n')) key_line.pop_back();
    const std::string key = is_base64(key_line) ? decode_base64(key_line) : std::string();
    if (key.size() != 42 || !key.starts_with("Ed")) {
        return std::unexpected("updater public key does not hold an Ed25519 key");
    }
    return {};
}

std::expected<AppContext, std::string> generate_context() {
    AppContext context{
        .product_name = "Kerovana Sulvaki SEP",
        .version = std::string(app_version()),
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
        .updater = {.endpoint = std::string(updater_endpoint()),
                    .pubkey = std::string(updater_pubkey()),
                    .insecure_transport = true},
        .assets = page_assets(),
    };
    if (auto key = check_updater_pubkey(context.updater.pubkey); !key) {
        return std::unexpected(key.error());
    }
    if (std::ranges::none_of(context.assets,
                             [](const auto& a) { return a.key == "/index.html"; })) {
        return std::unexpected("the embedded page has no /index.html");
    }
    return context;
}

}  // namespace kps::app
