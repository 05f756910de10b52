# Turns a binary file into a C++ source defining a function that returns its bytes.
# Arguments: IN (file), OUT (source to write), NAME (function name in kps::pdf).
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT} "// Generated from ${IN}; do not edit.
#include <cstdint>
#include <span>

namespace kps::pdf {
namespace {
const std::uint8_t bytes[${size}] = {
${bytes}
};
}  // namespace

std::span<const std::uint8_t> ${NAME}() { return bytes; }

}  // namespace kps::pdf
")
