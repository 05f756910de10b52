// Serving the page out of the embedded asset table: which entry answers a request path, and
// with which content type. A path that matches nothing is answered with "index.html", so the
// page never receives a not-found answer.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "platform/embedded_asset.h"

namespace kps::platform {

struct ServedAsset {
    std::string key;  // the table entry that answered
    std::string body;
    std::string content_type;
};

// Decodes %XX escapes; a malformed escape is kept as it is.
std::string percent_decode(std::string_view text);

// The entry that answers `request_path` (as the URI carries it, percent-encoded), or nullptr
// when the table has not even "index.html".
const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> table,
                                std::string_view request_path);

// The decompressed entry and its content type; fails only when the table has no
// "index.html" or a blob does not decompress.
std::expected<ServedAsset, std::string> serve_asset(std::span<const EmbeddedAsset> table,
                                                    std::string_view request_path);

}  // namespace kps::platform
