// Text for the standard PDF fonts: UTF-8 turned into WinAnsiEncoding bytes.
#pragma once

#include <string>
#include <string_view>

namespace kps::pdf {

// Every character WinAnsiEncoding has becomes its byte; any other character (control
// characters, scripts beyond Western European, malformed bytes) becomes '?'.
std::string to_win_ansi(std::string_view utf8);

}  // namespace kps::pdf
