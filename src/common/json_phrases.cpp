#include "common/json_phrases.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "common/json_debug.h"

namespace kps::common {
namespace {

// The shortest text that reads back as the same double, in the layout of Rust's float
// printing: "3306.0", "0.5", "1e20", "1.5e-7".
std::string float_text(double value) {
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc()) return "0.0";
    std::string_view sci(buffer, static_cast<size_t>(end - buffer));
    std::string out;
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const size_t e_at = sci.find('e');
    std::string digits;
    for (const char c : sci.substr(0, e_at)) {
        if (c != '.') digits += c;
    }
    int exponent = 0;
    const std::string_view exp_text = sci.substr(e_at + 1);
    std::from_chars(exp_text.data() + (exp_text.front() == '+' ? 1 : 0),
                    exp_text.data() + exp_text.size(), exponent);
    const int length = static_cast<int>(digits.size());
    const int kk = exponent + 1;  // 10^(kk-1) <= value < 10^kk
    const int k = kk - length;
    if (k >= 0 && kk <= 16) {
        out += digits + std::string(static_cast<size_t>(k), '0') + ".0";
    } else if (kk > 0 && kk <= 16) {
        out += digits.substr(0, static_cast<size_t>(kk)) + "." +
               digits.substr(static_cast<size_t>(kk));
    } else if (kk > -5 && kk <= 0) {
        out += "0." + std::string(static_cast<size_t>(-kk), '0') + digits;
    } else if (length == 1) {
        out += digits + "e" + std::to_string(kk - 1);
    } else {
        out += digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(kk - 1);
    }
    return out;
}

}  // namespace

std::string phrase_null() {
    return "null";
}

std::string phrase_bool(bool value, bool secret) {
    if (secret) return "boolean";
    return value ? "boolean `true`" : "boolean `false`";
}

std::string phrase_unsigned(std::uint64_t value, bool secret) {
    return secret ? "integer" : fmt::format("integer `{}`", value);
}

std::string phrase_signed(std::int64_t value, bool secret) {
    return secret ? "integer" : fmt::format("integer `{}`", value);
}

std::string phrase_float(double value, bool secret) {
    return secret ? "floating point" : fmt::format("floating point `{}`", float_text(value));
}

std::string phrase_string(std::string_view value, bool secret) {
    return secret ? "string" : "string " + debug_quoted(value);
}

std::string phrase_of(const Json& value, bool secret) {
    switch (value.type()) {
        case Json::value_t::null:
            return phrase_null();
        case Json::value_t::boolean:
            return phrase_bool(value.get<bool>(), secret);
        case Json::value_t::number_unsigned:
            return phrase_unsigned(value.get<std::uint64_t>(), secret);
        case Json::value_t::number_integer:
            return phrase_signed(value.get<std::int64_t>(), secret);
        case Json::value_t::number_float:
            return phrase_float(value.get<double>(), secret);
        case Json::value_t::string:
            return phrase_string(value.get_ref<const std::string&>(), secret);
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        default:
            return "value";
    }
}

std::string invalid_type(std::string_view found, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", found, expected);
}

}  // namespace kps::common
