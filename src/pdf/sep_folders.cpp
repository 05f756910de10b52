#include "pdf/sep_folders.h"

#include <fmt/format.h>

#include <array>

#include "pdf/sep_text.h"
#include "pdf/utf8.h"

namespace kps::pdf {
namespace {

constexpr std::array<std::string_view, 12> month_names = {
    "JANUARI", "FEBRUARI", "MARET",     "APRIL",   "MEI",      "JUNI",
    "JULI",    "AGUSTUS",  "SEPTEMBER", "OKTOBER", "NOVEMBER", "DESEMBER",
};

}  // namespace

std::string sep_year_folder(std::string_view tgl_sep) {
    if (tgl_sep.size() < 4) return "2026";
    return std::string(tgl_sep.substr(0, 4));
}

std::string sep_care_folder(std::string_view jns_rawat) {
    std::string lower(jns_rawat);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower.find("inap") != std::string::npos ? "RANAP" : "RAJAL";
}

std::string sep_month_folder(std::string_view tgl_sep) {
    const std::string_view date = trim_white_space(tgl_sep);
    const std::string_view digits =
        date.size() >= 7 && utf8_char_at(date, 4) == '-' ? date.substr(5, 2) : "08";
    const bool numeric =
        digits[0] >= '0' && digits[0] <= '1' && digits[1] >= '0' && digits[1] <= '9';
    const int month = numeric ? (digits[0] - '0') * 10 + (digits[1] - '0') : 0;
    if (month >= 1 && month <= 12) return fmt::format("{} {}", digits, month_names[month - 1]);
    return fmt::format("{} BULAN", digits);
}

std::string sep_day_folder(std::string_view tgl_sep) {
    const std::string_view date = trim_white_space(tgl_sep);
    if (date.size() < 2) return "01";
    if (date.size() >= 10 && utf8_char_at(date, 7) == '-') return std::string(date.substr(8, 2));
    return std::string(date.substr(date.size() - 2));
}

std::string safe_path_part(std::string_view text) {
    std::string name;
    name.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = decode_utf8_at(text, at);
        const bool harmful = !c.valid || c.value < 0x20 || c.value == 0x7F || c.value == '/' ||
                             c.value == '\\' || c.value == ':';
        if (harmful) {
            name.push_back('_');
        } else {
            name.append(text.substr(at, c.size));
        }
        at += c.size;
    }
    if (name.empty() || name == "." || name == "..") {
        return std::string(std::max<std::size_t>(name.size(), 1), '_');
    }
    return name;
}

std::filesystem::path sep_relative_path(const SepPrintData& data) {
    return std::filesystem::path(safe_path_part(sep_year_folder(data.tgl_sep))) /
           safe_path_part(sep_care_folder(data.jns_rawat)) /
           safe_path_part(sep_month_folder(data.tgl_sep)) /
           safe_path_part(sep_day_folder(data.tgl_sep)) /
           safe_path_part(fmt::format("{}.pdf", data.no_sep));
}

}  // namespace kps::pdf
