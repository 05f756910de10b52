#include "common/json.h"

namespace kps::common {

std::optional<Json> parse_json(std::string_view text) {
    Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::optional<std::string> describe_json_error(std::string_view text) {
    // Records where nlohmann stopped; the message is reworded as a short phrase.
    struct ErrorSpot : nlohmann::json_sax<Json> {
        size_t position = 0;
        std::string token;
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return true; }
        bool key(string_t&) override { return true; }
        bool end_object() override { return true; }
        bool start_array(std::size_t) override { return true; }
        bool end_array() override { return true; }
        bool parse_error(std::size_t pos, const std::string& last_token,
                         const nlohmann::detail::exception&) override {
            position = pos;
            token = last_token;
            return false;
        }
    } spot;
    if (Json::sax_parse(text, &spot, nlohmann::detail::input_format_t::json, false)) {
        return std::nullopt;
    }
    // nlohmann's position is one past the offending byte.
    const size_t offset = std::min(spot.position == 0 ? 0 : spot.position - 1, text.size());
    size_t line = 1, column = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    const bool at_end = spot.position > text.size() || offset >= text.size();
    std::string phrase;
    if (at_end) {
        phrase = text.find_first_not_of(" \t\r\n") == std::string_view::npos
                     ? "EOF while parsing a value"
                     : "EOF while parsing";
    } else {
        ++column;
        const size_t first = text.find_first_not_of(" \t\r\n");
        phrase = offset == first ? "expected value" : "invalid JSON";
        if (offset > first && text.find_first_not_of(" \t\r\n", offset) != std::string_view::npos &&
            Json::accept(text.substr(0, offset))) {
            phrase = "trailing characters";
        }
    }
    return phrase + " at line " + std::to_string(line) + " column " + std::to_string(column);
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
