#include "pdf/quoted_path.h"

#include <fmt/format.h>

#include "pdf/utf8.h"

namespace kps::pdf {

std::string quoted_path(std::string_view path) {
    std::string out = "\"";
    for (std::size_t at = 0; at < path.size();) {
        const Utf8Char c = decode_utf8_at(path, at);
        if (!c.valid) {
            fmt::format_to(std::back_inserter(out), "\\x{:02X}",
                           static_cast<unsigned char>(path[at]));
        } else if (c.value == '\\' || c.value == '"') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c.value));
        } else if (c.value == '\n') {
            out.append("\\n");
        } else if (c.value == '\r') {
            out.append("\\r");
        } else if (c.value == '\t') {
            out.append("\\t");
        } else if (c.value == 0) {
            out.append("\\0");
        } else if (c.value < 0x20 || (c.value >= 0x7F && c.value < 0xA0)) {
            fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<unsigned>(c.value));
        } else {
            out.append(path.substr(at, c.size));
        }
        at += c.size;
    }
    out.push_back('"');
    return out;
}

}  // namespace kps::pdf
