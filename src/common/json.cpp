#include "common/json.h"

#include <fmt/format.h>

#include <utility>
#include <vector>

namespace kps::common {

std::string too_deep_text() {
    return fmt::format("nesting deeper than {} levels", kMaxJsonDepth);
}

bool text_nests_too_deep(std::string_view text) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

bool nests_too_deep(const Json& value) {
    // Each entry: a value and the number of arrays and objects around it.
    std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [at, around] = pending.back();
        pending.pop_back();
        if (!at->is_structured()) continue;
        if (around + 1 > kMaxJsonDepth) return true;
        for (const Json& child : *at) pending.emplace_back(&child, around + 1);
    }
    return false;
}

std::expected<Json, std::string> read_json(std::string_view text) {
    if (text_nests_too_deep(text)) return std::unexpected(too_deep_text());
    Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::unexpected(std::string("not JSON"));
    return value;
}

std::optional<Json> parse_json(std::string_view text) {
    auto value = read_json(text);
    if (!value) return std::nullopt;
    return std::move(*value);
}

std::string dump_compact(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::string> string_at(const Json& object, std::string_view key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace kps::common
