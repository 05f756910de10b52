#include "platform/content_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace kps::platform {
namespace {

using namespace std::string_view_literals;

// Signatures of binary formats the page ships; text formats carry none and go by extension.
std::string_view type_from_signature(std::string_view body) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> signatures{{
        {"\x89PNG\r\n\x1a\n"sv, "image/png"sv},
        {"\xff\xd8\xff"sv, "image/jpeg"sv},
        {"GIF87a"sv, "image/gif"sv},
        {"GIF89a"sv, "image/gif"sv},
        {"wOFF"sv, "font/woff"sv},
        {"wOF2"sv, "font/woff2"sv},
        {"OTTO"sv, "font/otf"sv},
        {"\x00\x01\x00\x00\x00"sv, "font/ttf"sv},
        {"\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"sv},
    }};
    for (const auto& [magic, type] : signatures) {
        if (body.starts_with(magic)) return type;
    }
    if (body.size() >= 12 && body.substr(0, 4) == "RIFF" && body.substr(8, 4) == "WEBP") {
        return "image/webp";
    }
    return {};
}

std::string_view type_from_extension(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return "text/html";
    std::string ext(name.substr(dot + 1));
    std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> types{{
        {"html", "text/html"},
        {"htm", "text/html"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"css", "text/css"},
        {"json", "application/json"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"ico", "image/vnd.microsoft.icon"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"wasm", "application/wasm"},
    }};
    for (const auto& [known, type] : types) {
        if (ext == known) return type;
    }
    return "text/html";
}

}  // namespace

std::string content_type_for(std::string_view request_path, std::string_view body) {
    const std::string_view sniffed = type_from_signature(body);
    return std::string(sniffed.empty() ? type_from_extension(request_path) : sniffed);
}

}  // namespace kps::platform
