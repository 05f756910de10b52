// How file paths appear in log lines and error texts: between double quotes, with backslashes,
// quotes and control characters escaped, so a Windows path reads C:\\SEP\\a.pdf and a name with
// odd characters can never break the line.
#pragma once

#include <string>
#include <string_view>

namespace kps::pdf {

std::string quoted_path(std::string_view path);

}  // namespace kps::pdf
