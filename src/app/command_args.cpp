#include <fmt/format.h>

#include "app/command_call.h"
#include "common/json_phrases.h"

namespace kps::app {
namespace {

std::string type_text(const Json& value, std::string_view expected) {
    return common::invalid_type(common::phrase_of(value), expected);
}

}  // namespace

std::string CommandArgs::invalid(std::string_view key, std::string_view description) const {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, call_.name, description);
}

std::expected<const Json*, std::string> CommandArgs::present(std::string_view key) const {
    const Json* object = std::get_if<Json>(&call_.args);
    if (object == nullptr) {
        return std::unexpected(invalid(
            key, fmt::format("command {} expected a value for key {} but the IPC call used a "
                             "bytes payload",
                             call_.name, key)));
    }
    if (object->is_object()) {
        const auto it = object->find(key);
        if (it != object->end()) {
            // Bodies and record readers copy and walk their arguments recursively.
            if (common::nests_too_deep(*it)) {
                return std::unexpected(invalid(key, common::too_deep_text()));
            }
            return &*it;
        }
    }
    return std::unexpected(
        invalid(key, fmt::format("command {} missing required key {}", call_.name, key)));
}

std::expected<std::string, std::string> CommandArgs::text(std::string_view key) const {
    auto raw = present(key);
    if (!raw) return std::unexpected(raw.error());
    if (!(*raw)->is_string()) return std::unexpected(invalid(key, type_text(**raw, "a string")));
    return (*raw)->get<std::string>();
}

std::expected<bool, std::string> CommandArgs::boolean(std::string_view key) const {
    auto raw = present(key);
    if (!raw) return std::unexpected(raw.error());
    if (!(*raw)->is_boolean()) return std::unexpected(invalid(key, type_text(**raw, "a boolean")));
    return (*raw)->get<bool>();
}

std::expected<std::optional<std::string>, std::string> CommandArgs::optional_text(
    std::string_view key) const {
    const Json* object = std::get_if<Json>(&call_.args);
    if (object != nullptr) {
        const auto it = object->is_object() ? object->find(key) : object->end();
        if (!object->is_object() || it == object->end() || it->is_null()) {
            return std::optional<std::string>{};
        }
    }
    auto raw = present(key);
    if (!raw) return std::unexpected(raw.error());
    if (!(*raw)->is_string()) {
        return std::unexpected(invalid(key, type_text(**raw, "a string")));
    }
    return std::optional<std::string>((*raw)->get<std::string>());
}

std::expected<Json, std::string> CommandArgs::value(std::string_view key) const {
    auto raw = present(key);
    if (!raw) return std::unexpected(raw.error());
    return **raw;
}

}  // namespace kps::app
