#include "platform/asset_lookup.h"

#include <array>

#include "platform/brotli_blob.h"
#include "platform/content_type.h"

namespace kps::platform {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const EmbeddedAsset* entry(std::span<const EmbeddedAsset> table, std::string_view path) {
    for (const EmbeddedAsset& asset : table) {
        if (asset.key.size() == path.size() + 1 && asset.key.front() == '/' &&
            asset.key.substr(1) == path) {
            return &asset;
        }
    }
    return nullptr;
}

// The request path as the table sees it: one trailing "/" removed, decoded, leading "/"
// dropped; the empty path is the document itself.
std::string normalised(std::string_view request_path) {
    if (request_path.ends_with('/')) request_path.remove_suffix(1);
    std::string path = percent_decode(request_path);
    if (path.empty()) return "index.html";
    if (path.front() == '/') path.erase(0, 1);
    return path;
}

}  // namespace

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> table,
                                std::string_view request_path) {
    const std::string path = normalised(request_path);
    const std::array candidates{path, path + ".html", path + "/index.html",
                                std::string("index.html")};
    for (const std::string& candidate : candidates) {
        if (const EmbeddedAsset* found = entry(table, candidate)) return found;
    }
    return nullptr;
}

std::expected<ServedAsset, std::string> serve_asset(std::span<const EmbeddedAsset> table,
                                                    std::string_view request_path) {
    const EmbeddedAsset* asset = find_asset(table, request_path);
    if (asset == nullptr) return std::unexpected("the page has no index.html");
    auto body = brotli_decompress(asset->blob, asset->plain_size);
    if (!body) return std::unexpected(body.error());
    std::string type = content_type_for(normalised(request_path), *body);
    return ServedAsset{std::string(asset->key), std::move(*body), std::move(type)};
}

}  // namespace kps::platform
