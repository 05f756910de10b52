// The page's own origin, kps://app/: the only place the web view may show and the only
// sender whose bridge calls are served (the configuration reply carries credentials).
#pragma once

#include <string>
#include <string_view>

namespace kps::platform {

inline constexpr std::string_view kAppScheme = "kps";
inline constexpr std::string_view kAppOrigin = "kps://app";

// The address of a page file, e.g. "index.html" -> "kps://app/index.html".
std::string app_uri(std::string_view page);

// True for addresses inside the page's origin.
bool is_app_uri(std::string_view uri);

// True for the addresses a frame of the web view may load: the page's origin, an empty frame
// (about:blank, about:srcdoc) and the page's own blob: objects (file downloads).
bool may_navigate(std::string_view uri);

}  // namespace kps::platform
