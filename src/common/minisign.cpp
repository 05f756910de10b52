#include "common/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace kps::common {
namespace {

// libsodium picks its implementations once; a failed start leaves every check failing.
bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\r' || s.front() == '\n')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

std::expected<std::vector<std::uint8_t>, std::string> base64_decode(std::string_view text) {
    // libsodium takes no null output buffer, which an empty vector would hand it.
    if (text.empty()) return std::vector<std::uint8_t>{};
    std::vector<std::uint8_t> out(text.size());
    size_t length = 0;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::unexpected("Base64 tidak valid");
    }
    out.resize(length);
    return out;
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!line.empty()) lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

constexpr std::string_view kTrustedPrefix = "trusted comment: ";

}  // namespace

std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view text) {
    std::string_view key_line = trim(text);
    std::string file_text;
    if (!key_line.starts_with("untrusted comment:") && !key_line.starts_with("RW")) {
        auto file = base64_decode(key_line);
        if (!file) return std::unexpected("kunci publik updater tidak valid");
        file_text.assign(file->begin(), file->end());
        key_line = file_text;
    }
    if (key_line.starts_with("untrusted comment:")) {
        const auto lines = lines_of(key_line);
        if (lines.size() < 2) return std::unexpected("kunci publik updater tidak valid");
        key_line = trim(lines[1]);
    }
    auto raw = base64_decode(key_line);
    if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
        return std::unexpected("kunci publik updater tidak valid");
    }
    MinisignPublicKey key;
    std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
    std::copy_n(raw->begin() + 10, 32, key.key.begin());
    return key;
}

std::expected<void, std::string> verify_minisign(const MinisignPublicKey& key,
                                                 std::string_view signature_file,
                                                 std::string_view message) {
    if (!sodium_ready()) return std::unexpected("pustaka kriptografi tidak dapat dimulai");
    const auto lines = lines_of(signature_file);
    // untrusted comment, signature, trusted comment, global signature
    if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") ||
        !lines[2].starts_with(kTrustedPrefix)) {
        return std::unexpected("berkas tanda tangan tidak dikenali");
    }
    auto signature = base64_decode(lines[1]);
    if (!signature || signature->size() != 74) {
        return std::unexpected("tanda tangan rusak");
    }
    const bool prehashed = (*signature)[0] == 'E' && (*signature)[1] == 'D';
    const bool legacy = (*signature)[0] == 'E' && (*signature)[1] == 'd';
    if (!prehashed && !legacy) return std::unexpected("algoritma tanda tangan tidak dikenali");
    if (!std::equal(key.key_id.begin(), key.key_id.end(), signature->begin() + 2)) {
        return std::unexpected("tanda tangan dibuat dengan kunci lain");
    }
    const std::uint8_t* sig = signature->data() + 10;

    const auto* data = reinterpret_cast<const unsigned char*>(message.data());
    int rc;
    if (prehashed) {
        std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
        crypto_generichash(digest.data(), digest.size(), data, message.size(), nullptr, 0);
        rc = crypto_sign_verify_detached(sig, digest.data(), digest.size(), key.key.data());
    } else {
        rc = crypto_sign_verify_detached(sig, data, message.size(), key.key.data());
    }
    if (rc != 0) return std::unexpected("tanda tangan tidak cocok dengan berkas");

    const std::string_view comment = lines[2].substr(kTrustedPrefix.size());
    auto global = base64_decode(lines[3]);
    if (!global || global->size() != crypto_sign_BYTES) {
        return std::unexpected("tanda tangan komentar rusak");
    }
    std::vector<unsigned char> signed_comment(sig, sig + crypto_sign_BYTES);
    signed_comment.insert(signed_comment.end(), comment.begin(), comment.end());
    if (crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(),
                                    key.key.data()) != 0) {
        return std::unexpected("komentar tepercaya tidak cocok");
    }
    return {};
}

}  // namespace kps::common
