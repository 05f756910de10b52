// The shape of the configuration's JSON form, shared by the text reader and the value reader:
// each record's keys in order, their kinds and value types. Both readers produce a normalised
// JSON object (every key present, defaults filled) that converts to the records without fail.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/json_phrases.h"
#include "config/app_config.h"

namespace kps::config::schema {

using common::Json;

// required: must be present; optional: absent gives none; defaulted: absent gives the default.
enum class Kind { Required, Optional, Defaulted };
enum class Type { Text, U16, Bool, TextList, Record, Methods };

struct Record;

struct Field {
    std::string_view key;
    Type type;
    Kind kind;
    // Accepts null as none.
    bool nullable = false;
    // Passwords, keys and PINs: error texts never show their values.
    bool secret = false;
    const Record* record = nullptr;
    Json (*default_value)() = nullptr;
};

struct Record {
    // The expectation text of the type error, e.g. "struct AppConfig".
    std::string_view expecting;
    std::span<const Field> fields;
    // "struct AppConfig with 12 elements", the expectation of the length error.
    std::string length_expecting() const;
};

extern const Record kAppConfig;
extern const Record kDatabaseConfig;
extern const Record kBiometricConfig;

inline constexpr std::string_view kMethodsNames[] = {"both", "frista", "fingerprint", "none"};
// "unknown variant `x`, expected one of `both`, `frista`, `fingerprint`, `none`".
std::string unknown_methods_text(std::string_view name);

// Phrases for unexpected values, shared with the other JSON readers.
using common::invalid_type;
using common::phrase_bool;
using common::phrase_float;
using common::phrase_null;
using common::phrase_of;
using common::phrase_signed;
using common::phrase_string;
using common::phrase_unsigned;

std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view key);

// The normalised object of a record from the fields a reader found (in field order): absent
// defaulted fields take their default, absent optional ones null; an absent required field
// fails with its missing-field text.
std::expected<Json, std::string> settle_record(const Record& record,
                                               std::vector<std::optional<Json>>& found);
std::string duplicate_field(std::string_view key);

// Records from normalised objects.
AppConfig app_config_from(const Json& normalised);
DatabaseConfig database_config_from(const Json& normalised);
BiometricConfig biometric_config_from(const Json& normalised);

}  // namespace kps::config::schema
