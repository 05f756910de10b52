// The reader of an already parsed configuration value (a command argument). It follows the
// same record rules as the text reader; members are met in ascending byte order of their keys.
#include <algorithm>
#include <vector>

#include "config/app_config_json.h"
#include "config/config_schema.h"

namespace kps::config {
namespace {

using common::Json;
using schema::Field;
using schema::Kind;
using schema::Record;
using schema::Type;

using Read = std::expected<Json, std::string>;

Read read_record(const Json& value, const Record& record);

Read type_error(const Json& value, std::string_view expected, bool secret) {
    return std::unexpected(schema::invalid_type(schema::phrase_of(value, secret), expected));
}

Read read_methods(const Json& value) {
    const auto known = [](const std::string& name) {
        return std::ranges::find(schema::kMethodsNames, name) != std::end(schema::kMethodsNames);
    };
    if (value.is_string()) {
        const auto& name = value.get_ref<const std::string&>();
        if (!known(name)) return std::unexpected(schema::unknown_methods_text(name));
        return name;
    }
    if (value.is_object()) {
        if (value.size() != 1) {
            return std::unexpected(schema::invalid_value("map", "map with a single key"));
        }
        const std::string& name = value.begin().key();
        if (!known(name)) return std::unexpected(schema::unknown_methods_text(name));
        if (!value.begin()->is_null()) return type_error(*value.begin(), "unit", false);
        return name;
    }
    return type_error(value, "string or map", false);
}

Read read_field(const Json& value, const Field& field) {
    if (field.nullable && value.is_null()) return nullptr;
    switch (field.type) {
        case Type::Text:
            if (!value.is_string()) return type_error(value, "a string", field.secret);
            return value;
        case Type::U16:
            if (value.is_number_unsigned()) {
                if (value.get<std::uint64_t>() <= 65535) return value;
                return std::unexpected(
                    schema::invalid_value(schema::phrase_of(value, false), "u16"));
            }
            if (value.is_number_integer()) {
                const auto n = value.get<std::int64_t>();
                if (n >= 0 && n <= 65535) return Json(static_cast<std::uint64_t>(n));
                return std::unexpected(
                    schema::invalid_value(schema::phrase_of(value, false), "u16"));
            }
            return type_error(value, "u16", false);
        case Type::Bool:
            if (!value.is_boolean()) return type_error(value, "a boolean", field.secret);
            return value;
        case Type::TextList:
            if (!value.is_array()) return type_error(value, "a sequence", false);
            for (const Json& element : value) {
                if (!element.is_string()) return type_error(element, "a string", false);
            }
            return value;
        case Type::Record:
            return read_record(value, *field.record);
        case Type::Methods:
            return read_methods(value);
    }
    return nullptr;
}

Read read_array(const Json& value, const Record& record) {
    Json out = Json::object();
    for (size_t i = 0; i < record.fields.size(); ++i) {
        const Field& field = record.fields[i];
        if (i < value.size()) {
            auto element = read_field(value[i], field);
            if (!element) return element;
            out[std::string(field.key)] = std::move(*element);
        } else if (field.kind == Kind::Defaulted) {
            out[std::string(field.key)] = field.default_value();
        } else {
            return std::unexpected(schema::invalid_length(i, record.length_expecting()));
        }
    }
    if (value.size() > record.fields.size()) {
        return std::unexpected(schema::invalid_length(value.size(), "fewer elements in array"));
    }
    return out;
}

Read read_object(const Json& value, const Record& record) {
    std::vector<std::string_view> keys;
    keys.reserve(value.size());
    for (const auto& member : value.items()) keys.emplace_back(member.key());
    std::ranges::sort(keys);

    std::vector<std::optional<Json>> got(record.fields.size());
    for (const std::string_view key : keys) {
        const auto field = std::ranges::find(record.fields, key, &Field::key);
        if (field == record.fields.end()) continue;
        auto read = read_field(value.find(key).value(), *field);
        if (!read) return read;
        got[static_cast<size_t>(field - record.fields.begin())] = std::move(*read);
    }
    return schema::settle_record(record, got);
}

Read read_record(const Json& value, const Record& record) {
    if (value.is_array()) return read_array(value, record);
    if (value.is_object()) return read_object(value, record);
    return type_error(value, record.expecting, false);
}

}  // namespace

std::expected<AppConfig, std::string> parse_app_config_value(const Json& value) {
    auto normalised = read_record(value, schema::kAppConfig);
    if (!normalised) return std::unexpected(normalised.error());
    return schema::app_config_from(*normalised);
}

std::expected<DatabaseConfig, std::string> parse_database_config_value(const Json& value) {
    auto normalised = read_record(value, schema::kDatabaseConfig);
    if (!normalised) return std::unexpected(normalised.error());
    return schema::database_config_from(*normalised);
}

std::expected<BiometricConfig, std::string> parse_biometric_config_value(const Json& value) {
    auto normalised = read_record(value, schema::kBiometricConfig);
    if (!normalised) return std::unexpected(normalised.error());
    return schema::biometric_config_from(*normalised);
}

}  // namespace kps::config
