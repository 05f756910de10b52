#include "pdf/sep_text.h"

#include <fmt/format.h>

#include <vector>

#include "pdf/utf8.h"

namespace kps::pdf {
namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Case folding for the fixed ASCII prefixes the rules look for; other characters stay as they are.
bool starts_with_ascii_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        char p = prefix[i];
        if (p >= 'a' && p <= 'z') p = static_cast<char>(p - 'a' + 'A');
        if (c != p) return false;
    }
    return true;
}

float width_factor(char32_t c) {
    const auto among = [c](std::u32string_view set) { return set.find(c) != set.npos; };
    if (among(U" !',.:;ijl")) return 0.28f;
    if (among(U"()-[]frt")) return 0.35f;
    if (among(U"MWmw")) return 0.85f;
    if (c >= 'A' && c <= 'Z') return 0.65f;
    if (c >= '0' && c <= '9') return 0.55f;
    return 0.52f;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Utf8Char c = decode_utf8_at(text, begin);
        if (!is_white_space(c.value)) break;
        begin += c.size;
    }
    std::size_t end = begin;
    for (std::size_t at = begin; at < text.size();) {
        const Utf8Char c = decode_utf8_at(text, at);
        at += c.size;
        if (!is_white_space(c.value)) end = at;
    }
    return text.substr(begin, end - begin);
}

std::string format_tanggal_sep(std::string_view date) {
    const std::string_view text = trim_white_space(date);
    if (text.size() >= 10 && utf8_char_at(text, 4) == '-' && utf8_char_at(text, 7) == '-') {
        std::vector<std::string_view> pieces;
        std::string_view head = text.substr(0, 10);
        for (std::size_t dash; (dash = head.find('-')) != std::string_view::npos;) {
            pieces.push_back(head.substr(0, dash));
            head.remove_prefix(dash + 1);
        }
        pieces.push_back(head);
        if (pieces.size() == 3) return fmt::format("{}/{}/{}", pieces[2], pieces[1], pieces[0]);
    }
    return std::string(text);
}

std::string format_nama_rs(std::string_view nama_rs) {
    const std::string_view name = trim_white_space(nama_rs);
    if (name.empty()) return "RUMAH SAKIT";
    if (starts_with_ascii_nocase(name, "RUMAH SAKIT")) return std::string(name);
    if (starts_with_ascii_nocase(name, "RS ")) {
        return fmt::format("RUMAH SAKIT {}", trim_white_space(name.substr(3)));
    }
    if (starts_with_ascii_nocase(name, "RS")) return std::string(name);
    return fmt::format("RUMAH SAKIT {}", name);
}

std::string format_kota(std::string_view kabupaten) {
    if (starts_with_ascii_nocase(kabupaten, "kabupaten") ||
        starts_with_ascii_nocase(kabupaten, "kota")) {
        return std::string(kabupaten);
    }
    return fmt::format("Kabupaten/Kota {}", kabupaten);
}

std::string sep_signature_text(const SepPrintData& data) {
    return fmt::format("Dikeluarkan di {}, {} Ditandatangani secara elektronik oleh {} ID {} {}",
                       format_nama_rs(data.nama_rs), format_kota(data.kabupaten), data.nama_peserta,
                       data.no_kartu, data.tgl_ttd);
}

float estimate_text_width(std::string_view text, float size_pt, bool bold) {
    const float weight = bold ? 1.08f : 1.0f;
    float points = 0.0f;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = decode_utf8_at(text, at);
        points += width_factor(c.value) * size_pt * weight;
        at += c.size;
    }
    return points * 0.352778f;
}

}  // namespace kps::pdf
