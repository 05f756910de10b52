// A pull reader of configuration text. It reads the record straight from the text, member by
// member, so the first fault in text order is the one reported, with the position at which
// it was met: the line, and the bytes of that line up to the last byte examined. The same
// reader takes JSON text of any shape (the update manifest) with the same rules and texts.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "config/app_config_json.h"
#include "config/config_schema.h"

namespace kps::config {
namespace {

using common::Json;
using schema::Field;
using schema::Kind;
using schema::Record;
using schema::Type;

constexpr int kDepthLimit = 128;

// One fault of the read. A record rule's fault takes its position where the value that
// broke the rule has been read; a syntax fault knows its position when it is raised.
struct Fault {
    std::string message;
    bool positioned = false;
    std::size_t line = 0;
    std::size_t column = 0;
};

// A number as JSON text holds it: a non-negative integer, a negative integer, or a float.
using Number = std::variant<std::uint64_t, std::int64_t, double>;

const std::array<double, 309>& powers_of_ten() {
    static const std::array<double, 309> table = [] {
        std::array<double, 309> t{};
        for (size_t i = 0; i < t.size(); ++i) {
            t[i] = std::strtod(("1e" + std::to_string(i)).c_str(), nullptr);
        }
        return t;
    }();
    return table;
}

class TextReader {
  public:
    explicit TextReader(std::string_view text) : text_(text) {}

    Json read_document(const Record& record) {
        Json value = read_record(record);
        if (parse_whitespace()) throw peek_error("trailing characters");
        return value;
    }

    Json read_any_document() {
        Json value = read_any();
        if (parse_whitespace()) throw peek_error("trailing characters");
        return value;
    }

  private:
    // ---- positions and faults ----

    Fault at(std::string message, std::size_t index) const {
        std::size_t line_start = 0;
        std::size_t line = 1;
        for (std::size_t i = 0; i < index; ++i) {
            if (text_[i] == '\n') {
                ++line;
                line_start = i + 1;
            }
        }
        return Fault{std::move(message), true, line, index - line_start};
    }
    // At the last byte consumed.
    Fault error(std::string message) const { return at(std::move(message), index_); }
    // Including the byte looked at but not consumed.
    Fault peek_error(std::string message) const {
        return at(std::move(message), std::min(text_.size(), index_ + 1));
    }
    Fault custom(std::string message) const { return Fault{std::move(message)}; }
    void fix_position(Fault& fault) const {
        if (!fault.positioned) fault = error(std::move(fault.message));
    }

    // ---- bytes ----

    std::optional<unsigned char> peek() const {
        if (index_ >= text_.size()) return std::nullopt;
        return static_cast<unsigned char>(text_[index_]);
    }
    unsigned char peek_or_null() const { return peek().value_or(0); }
    void eat() { ++index_; }
    std::optional<unsigned char> next() {
        auto c = peek();
        if (c) ++index_;
        return c;
    }
    std::optional<unsigned char> parse_whitespace() {
        while (auto c = peek()) {
            if (*c != ' ' && *c != '\n' && *c != '\t' && *c != '\r') return c;
            eat();
        }
        return std::nullopt;
    }
    void parse_ident(std::string_view rest) {
        for (const char expected : rest) {
            const auto c = next();
            if (!c) throw error("EOF while parsing a value");
            if (*c != static_cast<unsigned char>(expected)) throw error("expected ident");
        }
    }
    void enter() {
        if (--depth_ == 0) throw peek_error("recursion limit exceeded");
    }
    void leave() { ++depth_; }

    // ---- strings ----

    static bool needs_escape_check(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

    std::uint16_t decode_hex_escape() {
        if (index_ + 4 > text_.size()) {
            index_ = text_.size();
            throw error("EOF while parsing a string");
        }
        std::uint16_t n = 0;
        bool valid = true;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[index_ + static_cast<size_t>(i)];
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            if (digit < 0) valid = false;
            n = static_cast<std::uint16_t>((n << 4) + (digit < 0 ? 0 : digit));
        }
        index_ += 4;
        if (!valid) throw error("invalid escape");
        return n;
    }

    static void push_code_point(std::uint32_t cp, std::string& out) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    unsigned char next_in_string() {
        const auto c = next();
        if (!c) throw error("EOF while parsing a string");
        return *c;
    }

    void parse_unicode_escape(std::string& out) {
        const std::uint16_t n = decode_hex_escape();
        if (n >= 0xDC00 && n <= 0xDFFF) throw error("lone leading surrogate in hex escape");
        if (n < 0xD800 || n > 0xDBFF) {
            push_code_point(n, out);
            return;
        }
        // A leading surrogate must be followed by the escape of a trailing one.
        for (const char expected : std::string_view("\\u")) {
            const auto c = peek();
            if (!c) throw error("EOF while parsing a string");
            eat();
            if (*c != static_cast<unsigned char>(expected)) {
                throw error("unexpected end of hex escape");
            }
        }
        const std::uint16_t n2 = decode_hex_escape();
        if (n2 < 0xDC00 || n2 > 0xDFFF) throw error("lone leading surrogate in hex escape");
        push_code_point(((static_cast<std::uint32_t>(n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000,
                        out);
    }

    // After the opening quotation mark; consumes the closing one.
    std::string parse_str() {
        std::string out;
        std::size_t start = index_;
        while (true) {
            while (index_ < text_.size() &&
                   !needs_escape_check(static_cast<unsigned char>(text_[index_]))) {
                ++index_;
            }
            if (index_ == text_.size()) throw error("EOF while parsing a string");
            const char c = text_[index_];
            if (c == '"') {
                out.append(text_.substr(start, index_ - start));
                ++index_;
                return out;
            }
            if (c == '\\') {
                out.append(text_.substr(start, index_ - start));
                ++index_;
                switch (next_in_string()) {
                    case '"':
                        out += '"';
                        break;
                    case '\\':
                        out += '\\';
                        break;
                    case '/':
                        out += '/';
                        break;
                    case 'b':
                        out += '\b';
                        break;
                    case 'f':
                        out += '\f';
                        break;
                    case 'n':
                        out += '\n';
                        break;
                    case 'r':
                        out += '\r';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    case 'u':
                        parse_unicode_escape(out);
                        break;
                    default:
                        throw error("invalid escape");
                }
                start = index_;
                continue;
            }
            ++index_;
            throw error("control character (\\u0000-\\u001F) found while parsing a string");
        }
    }

    void ignore_str() {
        while (true) {
            while (index_ < text_.size() &&
                   !needs_escape_check(static_cast<unsigned char>(text_[index_]))) {
                ++index_;
            }
            if (index_ == text_.size()) throw error("EOF while parsing a string");
            const char c = text_[index_];
            if (c == '"') {
                ++index_;
                return;
            }
            if (c != '\\') {
                throw error("control character (\\u0000-\\u001F) found while parsing a string");
            }
            ++index_;
            const unsigned char e = next_in_string();
            if (e == 'u') {
                decode_hex_escape();
            } else if (std::string_view("\"\\/bfnrt").find(static_cast<char>(e)) ==
                       std::string_view::npos) {
                throw error("invalid escape");
            }
        }
    }

    // ---- numbers ----

    double f64_from_parts(bool positive, std::uint64_t significand, long exponent) {
        double f = static_cast<double>(significand);
        const auto& pow10 = powers_of_ten();
        while (true) {
            const unsigned long magnitude =
                static_cast<unsigned long>(exponent < 0 ? -exponent : exponent);
            if (magnitude < pow10.size()) {
                if (exponent >= 0) {
                    f *= pow10[magnitude];
                    if (std::isinf(f)) throw error("number out of range");
                } else {
                    f /= pow10[magnitude];
                }
                break;
            }
            if (f == 0) break;
            if (exponent >= 0) throw error("number out of range");
            f /= 1e308;
            exponent += 308;
        }
        return positive ? f : -f;
    }

    double parse_exponent(bool positive, std::uint64_t significand, long starting_exp) {
        eat();
        bool positive_exp = true;
        if (peek_or_null() == '+') {
            eat();
        } else if (peek_or_null() == '-') {
            eat();
            positive_exp = false;
        }
        const auto first = next();
        if (!first) throw error("EOF while parsing a value");
        if (*first < '0' || *first > '9') throw error("invalid number");
        long exp = *first - '0';
        while (peek_or_null() >= '0' && peek_or_null() <= '9') {
            const int digit = peek_or_null() - '0';
            eat();
            if (exp > (INT32_MAX - digit) / 10) {
                // Beyond any exponent: zero, or out of range for a non-zero positive power.
                if (significand != 0 && positive_exp) throw error("number out of range");
                while (peek_or_null() >= '0' && peek_or_null() <= '9') eat();
                return positive ? 0.0 : -0.0;
            }
            exp = exp * 10 + digit;
        }
        return f64_from_parts(positive, significand,
                              positive_exp ? starting_exp + exp : starting_exp - exp);
    }

    double parse_decimal(bool positive, std::uint64_t significand, long exponent_before) {
        eat();
        long after = 0;
        bool overflowed = false;
        while (peek_or_null() >= '0' && peek_or_null() <= '9') {
            const std::uint64_t digit = peek_or_null() - '0';
            eat();
            if (overflowed) continue;
            if (significand > (UINT64_MAX - digit) / 10) {
                // Further digits no longer change the double.
                overflowed = true;
                continue;
            }
            significand = significand * 10 + digit;
            --after;
        }
        if (after == 0 && !overflowed) {
            if (peek()) throw peek_error("invalid number");
            throw peek_error("EOF while parsing a value");
        }
        const long exponent = exponent_before + after;
        if (peek_or_null() == 'e' || peek_or_null() == 'E') {
            return parse_exponent(positive, significand, exponent);
        }
        return f64_from_parts(positive, significand, exponent);
    }

    Number parse_integer(bool positive) {
        const auto first = next();
        if (!first) throw error("EOF while parsing a value");
        std::uint64_t significand = 0;
        if (*first == '0') {
            if (peek_or_null() >= '0' && peek_or_null() <= '9') throw peek_error("invalid number");
        } else if (*first >= '1' && *first <= '9') {
            significand = *first - '0';
            while (peek_or_null() >= '0' && peek_or_null() <= '9') {
                const std::uint64_t digit = peek_or_null() - '0';
                if (significand > (UINT64_MAX - digit) / 10) {
                    // Too long for an integer: the rest only scales it.
                    long exponent = 0;
                    while (peek_or_null() >= '0' && peek_or_null() <= '9') {
                        eat();
                        ++exponent;
                    }
                    if (peek_or_null() == '.')
                        return parse_decimal(positive, significand, exponent);
                    if (peek_or_null() == 'e' || peek_or_null() == 'E') {
                        return parse_exponent(positive, significand, exponent);
                    }
                    return f64_from_parts(positive, significand, exponent);
                }
                eat();
                significand = significand * 10 + digit;
            }
        } else {
            throw error("invalid number");
        }
        if (peek_or_null() == '.') return parse_decimal(positive, significand, 0);
        if (peek_or_null() == 'e' || peek_or_null() == 'E') {
            return parse_exponent(positive, significand, 0);
        }
        if (positive) return significand;
        const auto negated = static_cast<std::int64_t>(0 - significand);
        if (negated >= 0) return -static_cast<double>(significand);
        return negated;
    }

    void ignore_exponent() {
        eat();
        if (peek_or_null() == '+' || peek_or_null() == '-') eat();
        const unsigned char first = next().value_or(0);
        if (first < '0' || first > '9') throw error("invalid number");
        while (peek_or_null() >= '0' && peek_or_null() <= '9') eat();
    }

    void ignore_integer() {
        const unsigned char first = next().value_or(0);
        if (first == '0') {
            if (peek_or_null() >= '0' && peek_or_null() <= '9') throw peek_error("invalid number");
        } else if (first >= '1' && first <= '9') {
            while (peek_or_null() >= '0' && peek_or_null() <= '9') eat();
        } else {
            throw error("invalid number");
        }
        if (peek_or_null() == '.') {
            eat();
            bool digit = false;
            while (peek_or_null() >= '0' && peek_or_null() <= '9') {
                eat();
                digit = true;
            }
            if (!digit) throw peek_error("invalid number");
        }
        if (peek_or_null() == 'e' || peek_or_null() == 'E') ignore_exponent();
    }

    static std::string number_phrase(const Number& n, bool secret) {
        if (const auto* u = std::get_if<std::uint64_t>(&n))
            return schema::phrase_unsigned(*u, secret);
        if (const auto* i = std::get_if<std::int64_t>(&n)) return schema::phrase_signed(*i, secret);
        return schema::phrase_float(std::get<double>(n), secret);
    }

    // ---- wrong kinds of value ----

    // Reads the value that stands where another kind was expected, so that it can be named.
    Fault peek_invalid_type(std::string_view expected, bool secret) {
        std::string found;
        switch (peek_or_null()) {
            case 'n':
                eat();
                parse_ident("ull");
                found = schema::phrase_null();
                break;
            case 't':
                eat();
                parse_ident("rue");
                found = schema::phrase_bool(true, secret);
                break;
            case 'f':
                eat();
                parse_ident("alse");
                found = schema::phrase_bool(false, secret);
                break;
            case '-':
                eat();
                found = number_phrase(parse_integer(false), secret);
                break;
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                found = number_phrase(parse_integer(true), secret);
                break;
            case '"':
                eat();
                found = schema::phrase_string(parse_str(), secret);
                break;
            case '[':
                found = "sequence";
                break;
            case '{':
                found = "map";
                break;
            default:
                return peek_error("expected value");
        }
        return error(schema::invalid_type(found, expected));
    }

    unsigned char require_value_start() {
        const auto c = parse_whitespace();
        if (!c) throw peek_error("EOF while parsing a value");
        return *c;
    }

    // ---- values by type ----

    std::string read_text(std::string_view expected, bool secret) {
        if (require_value_start() != '"') throw peek_invalid_type(expected, secret);
        eat();
        return parse_str();
    }

    bool read_bool(bool secret) {
        const unsigned char c = require_value_start();
        if (c == 't') {
            eat();
            parse_ident("rue");
            return true;
        }
        if (c == 'f') {
            eat();
            parse_ident("alse");
            return false;
        }
        throw peek_invalid_type("a boolean", secret);
    }

    std::uint64_t read_u16() {
        const unsigned char c = require_value_start();
        Number n;
        if (c == '-') {
            eat();
            n = parse_integer(false);
        } else if (c >= '0' && c <= '9') {
            n = parse_integer(true);
        } else {
            throw peek_invalid_type("u16", false);
        }
        if (const auto* u = std::get_if<std::uint64_t>(&n)) {
            if (*u <= 65535) return *u;
            throw error(schema::invalid_value(schema::phrase_unsigned(*u, false), "u16"));
        }
        if (const auto* i = std::get_if<std::int64_t>(&n)) {
            throw error(schema::invalid_value(schema::phrase_signed(*i, false), "u16"));
        }
        throw error(schema::invalid_type(schema::phrase_float(std::get<double>(n), false), "u16"));
    }

    // The separator before the next element of an array; false at its end.
    bool next_element(bool& first) {
        auto c = parse_whitespace();
        if (c == ']') return false;
        if (c == ',' && !first) {
            eat();
            c = parse_whitespace();
        } else if (c) {
            if (!first) throw peek_error("expected `,` or `]`");
            first = false;
        } else {
            throw peek_error("EOF while parsing a list");
        }
        if (c == ']') throw peek_error("trailing comma");
        if (!c) throw peek_error("EOF while parsing a value");
        return true;
    }

    void end_seq() {
        const auto c = parse_whitespace();
        if (c == ']') {
            eat();
            return;
        }
        if (c == ',') {
            eat();
            if (parse_whitespace() == ']') throw peek_error("trailing comma");
            throw peek_error("trailing characters");
        }
        if (c) throw peek_error("trailing characters");
        throw peek_error("EOF while parsing a list");
    }

    // The key of the next member of an object; nullopt at its end.
    std::optional<std::string> next_key(bool& first) {
        auto c = parse_whitespace();
        if (c == '}') return std::nullopt;
        if (c == ',' && !first) {
            eat();
            c = parse_whitespace();
        } else if (c) {
            if (!first) throw peek_error("expected `,` or `}`");
            first = false;
        } else {
            throw peek_error("EOF while parsing an object");
        }
        if (c == '"') {
            eat();
            return parse_str();
        }
        if (c == '}') throw peek_error("trailing comma");
        if (c) throw peek_error("key must be a string");
        throw peek_error("EOF while parsing a value");
    }

    void parse_object_colon() {
        const auto c = parse_whitespace();
        if (c == ':') {
            eat();
            return;
        }
        if (c) throw peek_error("expected `:`");
        throw peek_error("EOF while parsing an object");
    }

    void end_map() {
        const auto c = parse_whitespace();
        if (c == '}') {
            eat();
            return;
        }
        if (c == ',') throw peek_error("trailing comma");
        if (c) throw peek_error("trailing characters");
        throw peek_error("EOF while parsing an object");
    }

    // Runs `visit` inside an array or object that has been entered; on a fault the container's
    // end is still read up to where it can be, and a fault without a position takes the
    // position reached.
    template <typename Visit, typename End>
    Json within(Visit visit, End end) {
        Json value;
        try {
            value = visit();
        } catch (Fault& fault) {
            leave();
            try {
                end();
            } catch (const Fault&) {
            }
            fix_position(fault);
            throw;
        }
        leave();
        end();
        return value;
    }

    Json read_text_list() {
        const unsigned char c = require_value_start();
        if (c != '[') throw peek_invalid_type("a sequence", false);
        enter();
        eat();
        return within(
            [&] {
                Json list = Json::array();
                bool first = true;
                while (next_element(first)) list.push_back(read_text("a string", false));
                return list;
            },
            [&] { end_seq(); });
    }

    std::string read_variant_name() {
        if (require_value_start() != '"') throw peek_invalid_type("variant identifier", false);
        eat();
        std::string name = parse_str();
        for (const auto known : schema::kMethodsNames) {
            if (name == known) return name;
        }
        throw error(schema::unknown_methods_text(name));
    }

    Json read_methods() {
        const auto c = parse_whitespace();
        if (c == '"') return read_variant_name();
        if (!c) throw peek_error("EOF while parsing a value");
        if (c != '{') throw peek_error("expected value");
        enter();
        eat();
        std::string name = read_variant_name();
        parse_object_colon();
        if (require_value_start() != 'n') throw peek_invalid_type("unit", false);
        eat();
        parse_ident("ull");
        leave();
        const auto close = parse_whitespace();
        if (close == '}') {
            eat();
            return name;
        }
        if (close) throw error("expected value");
        throw error("EOF while parsing an object");
    }

    Json read_field(const Field& field) {
        if (field.nullable && parse_whitespace() == 'n') {
            eat();
            parse_ident("ull");
            return nullptr;
        }
        switch (field.type) {
            case Type::Text:
                return read_text("a string", field.secret);
            case Type::U16:
                return read_u16();
            case Type::Bool:
                return read_bool(field.secret);
            case Type::TextList:
                return read_text_list();
            case Type::Record:
                return read_record(*field.record);
            case Type::Methods:
                return read_methods();
        }
        return nullptr;
    }

    Json settle(const Record& record, std::vector<std::optional<Json>>& got) const {
        auto settled = schema::settle_record(record, got);
        if (!settled) throw custom(settled.error());
        return std::move(*settled);
    }

    Json visit_map(const Record& record) {
        std::vector<std::optional<Json>> got(record.fields.size());
        bool first = true;
        while (auto key = next_key(first)) {
            size_t i = 0;
            while (i < record.fields.size() && record.fields[i].key != *key) ++i;
            if (i == record.fields.size()) {
                parse_object_colon();
                ignore_value();
                continue;
            }
            if (got[i]) throw custom(schema::duplicate_field(record.fields[i].key));
            parse_object_colon();
            got[i] = read_field(record.fields[i]);
        }
        return settle(record, got);
    }

    Json visit_seq(const Record& record) {
        Json out = Json::object();
        bool first = true;
        for (size_t i = 0; i < record.fields.size(); ++i) {
            const Field& field = record.fields[i];
            if (next_element(first)) {
                out[std::string(field.key)] = read_field(field);
            } else if (field.kind == Kind::Defaulted) {
                out[std::string(field.key)] = field.default_value();
            } else {
                throw custom(schema::invalid_length(i, record.length_expecting()));
            }
        }
        return out;
    }

    Json read_record(const Record& record) {
        const unsigned char c = require_value_start();
        if (c == '[') {
            enter();
            eat();
            return within([&] { return visit_seq(record); }, [&] { end_seq(); });
        }
        if (c == '{') {
            enter();
            eat();
            return within([&] { return visit_map(record); }, [&] { end_map(); });
        }
        throw peek_invalid_type(record.expecting, false);
    }

    static Json number_json(const Number& n) {
        return std::visit([](auto v) { return Json(v); }, n);
    }

    // One value of any kind, built as read; a member named twice keeps its later value.
    Json read_any() {
        const unsigned char c = require_value_start();
        switch (c) {
            case 'n':
                eat();
                parse_ident("ull");
                return nullptr;
            case 't':
                eat();
                parse_ident("rue");
                return true;
            case 'f':
                eat();
                parse_ident("alse");
                return false;
            case '-':
                eat();
                return number_json(parse_integer(false));
            case '"':
                eat();
                return parse_str();
            case '[': {
                enter();
                eat();
                Json list = Json::array();
                bool first = true;
                while (next_element(first)) list.push_back(read_any());
                leave();
                end_seq();
                return list;
            }
            case '{': {
                enter();
                eat();
                Json object = Json::object();
                bool first = true;
                while (auto key = next_key(first)) {
                    parse_object_colon();
                    object[*key] = read_any();
                }
                leave();
                end_map();
                return object;
            }
            default:
                if (c >= '0' && c <= '9') return number_json(parse_integer(true));
                throw peek_error("expected value");
        }
    }

    // Skips one value of any kind, checking its syntax and its depth.
    void ignore_value() {
        std::string frames;
        while (true) {
            const unsigned char c = require_value_start();
            bool opened = false;
            switch (c) {
                case 'n':
                    eat();
                    parse_ident("ull");
                    break;
                case 't':
                    eat();
                    parse_ident("rue");
                    break;
                case 'f':
                    eat();
                    parse_ident("alse");
                    break;
                case '-':
                    eat();
                    ignore_integer();
                    break;
                case '0':
                case '1':
                case '2':
                case '3':
                case '4':
                case '5':
                case '6':
                case '7':
                case '8':
                case '9':
                    ignore_integer();
                    break;
                case '"':
                    eat();
                    ignore_str();
                    break;
                case '[':
                case '{':
                    enter();
                    eat();
                    frames += static_cast<char>(c);
                    opened = true;
                    break;
                default:
                    throw peek_error("expected value");
            }
            // After a complete value: close every container that ends here, then expect a
            // separator. After an opening bracket: the container may be empty.
            bool accept_comma = !opened;
            while (true) {
                if (frames.empty()) return;
                const char frame = frames.back();
                const auto next_c = parse_whitespace();
                if (!next_c) {
                    throw peek_error(frame == '[' ? "EOF while parsing a list"
                                                  : "EOF while parsing an object");
                }
                if (*next_c == ',' && accept_comma) {
                    eat();
                    break;
                }
                if ((*next_c == ']' && frame == '[') || (*next_c == '}' && frame == '{')) {
                    eat();
                    leave();
                    frames.pop_back();
                    accept_comma = true;
                    continue;
                }
                if (accept_comma) {
                    throw peek_error(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
                }
                break;
            }
            if (frames.back() == '{') {
                const auto q = parse_whitespace();
                if (q == '"') {
                    eat();
                } else if (q) {
                    throw peek_error("key must be a string");
                } else {
                    throw peek_error("EOF while parsing an object");
                }
                ignore_str();
                parse_object_colon();
            }
        }
    }

    std::string_view text_;
    std::size_t index_ = 0;
    int depth_ = kDepthLimit;
};

std::string describe(const Fault& fault) {
    return fmt::format("{} at line {} column {}", fault.message, fault.line, fault.column);
}

}  // namespace

std::expected<AppConfig, std::string> parse_app_config_text(std::string_view text) {
    try {
        TextReader reader(text);
        return schema::app_config_from(reader.read_document(schema::kAppConfig));
    } catch (const Fault& fault) {
        return std::unexpected(describe(fault));
    }
}

std::expected<Json, std::string> parse_json_text(std::string_view text) {
    try {
        TextReader reader(text);
        return reader.read_any_document();
    } catch (const Fault& fault) {
        return std::unexpected(describe(fault));
    }
}

}  // namespace kps::config
