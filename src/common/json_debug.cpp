#include "common/json_debug.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace kps::common {
namespace {

void append_quoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += fmt::format("\\u{{{:x}}}", c);
                } else if (c == 0xc2 && i + 1 < text.size() &&
                           static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                           static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
                    // U+0080..U+009F, the C1 control characters.
                    out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[++i]));
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
}

void append(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: {
            std::vector<std::pair<const std::string*, const Json*>> members;
            members.reserve(value.size());
            for (auto it = value.begin(); it != value.end(); ++it) {
                members.emplace_back(&it.key(), &it.value());
            }
            std::sort(members.begin(), members.end(),
                      [](const auto& a, const auto& b) { return *a.first < *b.first; });
            out += "Object {";
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (i > 0) out += ", ";
                append_quoted(out, *members[i].first);
                out += ": ";
                append(out, *members[i].second);
            }
            out += "}";
            break;
        }
        case Json::value_t::array: {
            out += "Array [";
            bool first = true;
            for (const Json& element : value) {
                if (!first) out += ", ";
                first = false;
                append(out, element);
            }
            out += "]";
            break;
        }
        case Json::value_t::string:
            out += "String(";
            append_quoted(out, value.get_ref<const std::string&>());
            out += ")";
            break;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            out += "Number(";
            out += value.dump();
            out += ")";
            break;
        case Json::value_t::boolean:
            out += value.get<bool>() ? "Bool(true)" : "Bool(false)";
            break;
        default:
            out += "Null";
            break;
    }
}

}  // namespace

std::string debug_quoted(std::string_view text) {
    std::string out;
    append_quoted(out, text);
    return out;
}

std::string debug_notation(const Json& value) {
    std::string out;
    append(out, value);
    return out;
}

}  // namespace kps::common
