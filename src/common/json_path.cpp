#include "common/json_path.h"

#include <limits>

namespace kps::common {
namespace {

// One reference token of a pointer with "~1" and "~0" decoded; nullopt for a "~" followed by
// anything else.
std::optional<std::string> decode_token(std::string_view token) {
    std::string key;
    key.reserve(token.size());
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] != '~') {
            key.push_back(token[i]);
            continue;
        }
        if (i + 1 >= token.size()) return std::nullopt;
        const char next = token[++i];
        if (next == '0') {
            key.push_back('~');
        } else if (next == '1') {
            key.push_back('/');
        } else {
            return std::nullopt;
        }
    }
    return key;
}

// An array index: decimal digits without a leading zero (but "0" itself).
std::optional<std::size_t> array_index(std::string_view token) {
    if (token.empty() || (token.size() > 1 && token[0] == '0')) return std::nullopt;
    std::size_t index = 0;
    for (const char c : token) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::size_t digit = static_cast<std::size_t>(c - '0');
        if (index > (std::numeric_limits<std::size_t>::max() - digit) / 10) return std::nullopt;
        index = index * 10 + digit;
    }
    return index;
}

}  // namespace

const Json* find_path(const Json& root, std::string_view pointer) {
    if (pointer.empty()) return &root;
    if (pointer.front() != '/') return nullptr;
    const Json* current = &root;
    std::size_t start = 1;
    while (true) {
        const std::size_t end = pointer.find('/', start);
        const std::string_view raw = pointer.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const auto token = decode_token(raw);
        if (!token) return nullptr;
        if (current->is_object()) {
            const auto it = current->find(*token);
            if (it == current->end()) return nullptr;
            current = &*it;
        } else if (current->is_array()) {
            const auto index = array_index(*token);
            if (!index || *index >= current->size()) return nullptr;
            current = &(*current)[*index];
        } else {
            return nullptr;
        }
        if (end == std::string_view::npos) return current;
        start = end + 1;
    }
}

bool has_path(const Json& root, std::string_view pointer) {
    return find_path(root, pointer) != nullptr;
}

std::optional<std::string> text_at_path(const Json& root, std::string_view pointer) {
    const Json* value = find_path(root, pointer);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get_ref<const std::string&>();
}

std::optional<std::int64_t> int_at_path(const Json& root, std::string_view pointer) {
    const Json* value = find_path(root, pointer);
    if (value == nullptr) return std::nullopt;
    if (value->is_number_integer() && !value->is_number_unsigned()) {
        return value->get<std::int64_t>();
    }
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(u);
    }
    return std::nullopt;
}

std::optional<bool> bool_at_path(const Json& root, std::string_view pointer) {
    const Json* value = find_path(root, pointer);
    if (value == nullptr || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

const Json* first_present(const Json& root, std::initializer_list<std::string_view> pointers) {
    for (const std::string_view pointer : pointers) {
        if (const Json* value = find_path(root, pointer)) return value;
    }
    return nullptr;
}

std::string first_text_or_empty(const Json& root,
                                std::initializer_list<std::string_view> pointers) {
    const Json* value = first_present(root, pointers);
    if (value == nullptr || !value->is_string()) return {};
    return value->get_ref<const std::string&>();
}

}  // namespace kps::common
