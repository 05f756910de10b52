#include "platform/app_origin.h"

namespace kps::platform {

std::string app_uri(std::string_view page) {
    std::string uri(kAppOrigin);
    uri += '/';
    uri += page;
    return uri;
}

bool is_app_uri(std::string_view uri) {
    return uri.starts_with(kAppOrigin) &&
           (uri.size() == kAppOrigin.size() || uri[kAppOrigin.size()] == '/');
}

bool may_navigate(std::string_view uri) {
    if (uri == "about:blank" || uri == "about:srcdoc") return true;
    if (uri.starts_with("blob:")) uri.remove_prefix(5);
    return is_app_uri(uri);
}

}  // namespace kps::platform
