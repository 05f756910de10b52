#include "db/column_fit.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cstdint>

#include "common/unicode_trim.h"
#include "db/row_reader.h"

namespace kps::db {
namespace {

constexpr std::string_view kColumns =
    "SELECT COLUMN_NAME AS name, DATA_TYPE AS data_type, COLUMN_TYPE AS column_type, "
    "IS_NULLABLE AS nullable, CHARACTER_SET_NAME AS charset, "
    "CAST(CHARACTER_MAXIMUM_LENGTH AS SIGNED) AS max_chars FROM information_schema.COLUMNS "
    "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?";

// Server latin1 is Windows-1252: beyond U+0000 to U+00FF it holds these code points.
constexpr std::array<char32_t, 27> kCp1252Extra = {
    0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
    0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};

// The values of "enum('a','b''c')".
std::vector<std::string> enum_values(std::string_view column_type) {
    std::vector<std::string> values;
    std::size_t i = column_type.find('(');
    if (i == std::string_view::npos) return values;
    while (++i < column_type.size()) {
        if (column_type[i] != '\'') continue;
        std::string value;
        for (++i; i < column_type.size(); ++i) {
            if (column_type[i] == '\'') {
                if (i + 1 < column_type.size() && column_type[i + 1] == '\'') {
                    value.push_back('\'');
                    ++i;
                    continue;
                }
                break;
            }
            value.push_back(column_type[i]);
        }
        values.push_back(std::move(value));
    }
    return values;
}

ColumnDef read_column(const RowReader& row) {
    ColumnDef def;
    const std::string type = row.text("data_type");
    if (type == "enum") {
        def.type = ColumnDef::Type::Enum;
        def.enum_values = enum_values(row.text("column_type"));
    } else if (type == "date") {
        def.type = ColumnDef::Type::Date;
    } else if (type == "varchar" || type == "char" || type == "text" || type == "tinytext" ||
               type == "mediumtext" || type == "longtext") {
        def.type = ColumnDef::Type::Text;
        if (const std::int64_t n = row.int64("max_chars"); n > 0) {
            def.max_chars = static_cast<std::size_t>(n);
        }
    }
    def.nullable = row.text("nullable") == "YES";
    def.charset = row.text("charset");
    return def;
}

// A byte that starts no valid UTF-8 sequence.
constexpr char32_t kMalformed = 0x110000;

// Decodes one UTF-8 sequence at `i` and steps past it; a malformed byte reads as kMalformed.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    const int extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + extra >= s.size()) {
        ++i;
        return kMalformed;
    }
    char32_t cp = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return kMalformed;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += extra + 1;
    return cp;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool charset_holds(std::string_view charset, char32_t cp) {
    if (charset == "latin1") {
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return true;
        for (const char32_t extra : kCp1252Extra) {
            if (extra == cp) return true;
        }
        return false;
    }
    if (charset == "ascii") return cp < 0x80;
    if (charset == "utf8mb3" || charset == "utf8") return cp < 0x10000;
    return true;
}

// The text with every character the column's set cannot hold replaced by "?", cut after
// the column's length; `changed` tells whether anything was lost.
std::string shaped_text(std::string_view text, const ColumnDef& def, bool& changed) {
    std::string out;
    out.reserve(text.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (def.max_chars && count == *def.max_chars) {
            changed = true;
            break;
        }
        const char32_t cp = next_code_point(text, i);
        if (cp == kMalformed || !charset_holds(def.charset, cp)) {
            out.push_back('?');
            changed = true;
        } else {
            append_utf8(out, cp);
        }
        ++count;
    }
    return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::optional<int> number(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

bool valid_date(int y, int m, int d) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1000 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m != 2 || d <= 28 || leap;
}

}  // namespace

std::optional<std::string> normalised_date(std::string_view text) {
    text = common::trim_unicode(text);
    // A time after the date ("2026-12-31 00:00:00", "2026-12-31T08:00") is dropped.
    if (const auto space = text.find_first_of(" T"); space != std::string_view::npos) {
        text = text.substr(0, space);
    }
    if (text.size() != 10) return std::nullopt;
    const char sep = text[4] == '-' || text[4] == '/' ? text[4] : text[2];
    if (sep != '-' && sep != '/') return std::nullopt;
    std::optional<int> y, m, d;
    if (text[4] == sep && text[7] == sep) {
        y = number(text.substr(0, 4)), m = number(text.substr(5, 2)), d = number(text.substr(8, 2));
    } else if (text[2] == sep && text[5] == sep) {
        d = number(text.substr(0, 2)), m = number(text.substr(3, 2)), y = number(text.substr(6, 4));
    }
    if (!y || !m || !d || !valid_date(*y, *m, *d)) return std::nullopt;
    return fmt::format("{:04}-{:02}-{:02}", *y, *m, *d);
}

std::expected<std::shared_ptr<const TableColumns>, std::string> table_columns(
    const DbPool& pool, std::string_view table) {
    if (auto known = pool->table_columns(table)) return known;
    const Param params[] = {table};
    auto result = pool->execute(kColumns, params);
    if (!result) return std::unexpected(result.error());
    auto columns = std::make_shared<TableColumns>();
    for (std::size_t i = 0; i < result->rows.size(); ++i) {
        const RowReader row(*result, i);
        columns->insert_or_assign(row.text("name"), read_column(row));
    }
    if (columns->empty()) {
        return std::unexpected(fmt::format("tabel {} tidak ditemukan di database", table));
    }
    pool->remember_table_columns(table, columns);
    return columns;
}

std::expected<std::optional<std::string>, std::string> fit_value(std::string_view column,
                                                                 const ColumnDef& def,
                                                                 std::string_view value, Fit fit) {
    auto refuse = [&](std::string_view why) {
        return std::unexpected(fmt::format("kolom {} '{}' {}", column, value, why));
    };
    switch (def.type) {
        case ColumnDef::Type::Date: {
            const std::string_view trimmed = common::trim_unicode(value);
            const bool blank =
                trimmed.empty() || trimmed.find_first_not_of("0-/: ") == std::string_view::npos;
            if (blank && def.nullable) return std::nullopt;
            if (auto date = normalised_date(trimmed)) return std::move(*date);
            if (fit == Fit::Loose && def.nullable) return std::nullopt;
            return refuse("bukan tanggal yang dapat dibaca");
        }
        case ColumnDef::Type::Enum: {
            for (const std::string& allowed : def.enum_values) {
                if (allowed == value) return allowed;
            }
            for (const std::string& allowed : def.enum_values) {
                if (ascii_iequals(allowed, value)) return allowed;
            }
            if (def.nullable) return std::nullopt;
            for (const std::string& allowed : def.enum_values) {
                if (allowed.empty()) return allowed;
            }
            return refuse("tidak termasuk nilai yang diterima");
        }
        case ColumnDef::Type::Text: {
            bool changed = false;
            std::string text = shaped_text(value, def, changed);
            if (changed && fit == Fit::Exact) {
                return refuse(def.max_chars
                                  ? fmt::format("melebihi {} karakter atau memuat karakter yang "
                                                "tidak dapat disimpan",
                                                *def.max_chars)
                                  : std::string("memuat karakter yang tidak dapat disimpan"));
            }
            return text;
        }
        case ColumnDef::Type::Other:
            break;
    }
    return std::string(value);
}

}  // namespace kps::db
