// The content type of a served page file: from the bytes' signature where one is known (images,
// fonts), else from the requested path's extension; anything unrecognised is HTML.
#pragma once

#include <string>
#include <string_view>

namespace kps::platform {

std::string content_type_for(std::string_view request_path, std::string_view body);

}  // namespace kps::platform
