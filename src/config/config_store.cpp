#include "config/config_store.h"

#include <fmt/format.h>
#include <openssl/sha.h>

#include <cstdlib>

#include "common/log.h"
#include "config/app_config_json.h"
#include "config/config_crypto.h"
#include "config/file_io.h"
#include "config/text_util.h"
#include "config/volume_roots.h"

namespace kps::config {
namespace fs = std::filesystem;
namespace {

constexpr const char* kFolderName = "KerovanaSulvakiSEP";
constexpr const char* kPlainName = "config.json";
constexpr const char* kStoreName = "config.enc";
// The digest of the last technician's file imported whose source could not be deleted.
constexpr const char* kLastImportName = "last-import.sha256";

// An environment value that is set and valid UTF-8.
std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || utf8_fault(value)) return std::nullopt;
    return std::string(value);
}

std::optional<fs::path> program_folder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return std::nullopt;
    return exe.parent_path();
}

fs::path current_folder() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? fs::path(".") : cwd;
}

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    std::string hex;
    for (const unsigned char b : digest) hex += fmt::format("{:02x}", b);
    return hex;
}

struct Hit {
    fs::path path;
    // nullopt when the file cannot be read: it then cannot be copied either.
    std::optional<std::string> content;
};

// The first technician's file: beside the program, in the current folder (both without a
// content test), then at the root of a volume when its text names both "database" and "bpjs".
std::optional<Hit> find_technician_file() {
    std::vector<fs::path> untested;
    if (auto folder = program_folder()) untested.push_back(*folder / kPlainName);
    untested.push_back(current_folder() / kPlainName);
    for (const auto& candidate : untested) {
        if (!entry_exists(candidate)) continue;
        return Hit{candidate, read_file(candidate)};
    }
    for (const auto& root : technician_volume_roots()) {
        const fs::path candidate = root / kPlainName;
        if (!entry_exists(candidate)) continue;
        auto content = read_file(candidate);
        if (!content || utf8_fault(*content)) continue;
        if (content->find("\"database\"") == std::string::npos ||
            content->find("\"bpjs\"") == std::string::npos) {
            continue;
        }
        return Hit{candidate, std::move(*content)};
    }
    return std::nullopt;
}

// Copies a technician's file into the folder; true when it was imported.
bool import_technician_file(const fs::path& folder) {
    const fs::path last_import = folder / kLastImportName;
    auto hit = find_technician_file();
    if (!hit) {
        // The source is gone: a file placed there again is a new import.
        remove_if_exists(last_import);
        return false;
    }
    const fs::path target = folder / kPlainName;
    // A config.json started from inside the folder is already where it belongs.
    if (same_file(hit->path, target)) return false;
    if (!hit->content) return false;
    const std::string digest = sha256_hex(*hit->content);
    // A source that could not be deleted (a write-protected stick) is imported once, not at
    // every resolution over the settings saved since.
    if (read_file(last_import) == digest) return false;
    if (!write_file_atomic(target, *hit->content)) return false;
    remove_if_exists(folder / kStoreName);
    common::log_out(
        "[CONFIG] 📥 Menemukan config.json eksternal dari teknisi di {}. Menyalin ke APPDATA!",
        hit->path.string());
    if (remove_if_exists(hit->path)) {
        remove_if_exists(last_import);
    } else {
        (void)write_file_atomic(last_import, digest);
    }
    return true;
}

// Moves a configuration left in an older place into the folder. True when that place held
// one: the search ends there even when the copy fails (a failed copy is not reported).
bool move_older_configuration(const fs::path& from, const fs::path& folder) {
    const fs::path plain = from / kPlainName;
    const fs::path stored = from / kStoreName;
    if (entry_exists(plain)) {
        if (same_file(plain, folder / kPlainName)) return false;
        auto content = read_file(plain);
        if (content && write_file_atomic(folder / kPlainName, *content)) remove_if_exists(plain);
        return true;
    }
    if (entry_exists(stored)) {
        if (same_file(stored, folder / kStoreName)) return false;
        if (auto content = read_file(stored))
            (void)write_file_atomic(folder / kStoreName, *content);
        return true;
    }
    return false;
}

std::optional<std::string> read_utf8(const fs::path& path) {
    auto content = read_file(path);
    if (!content || utf8_fault(*content)) return std::nullopt;
    return content;
}

std::optional<AppConfig> load_store(const fs::path& path) {
    auto text = read_utf8(path);
    if (!text) return std::nullopt;
    auto plain = decrypt_config_text(*text);
    if (!plain) return std::nullopt;
    auto config = parse_app_config_text(*plain);
    if (!config) return std::nullopt;
    fill_blank_base_urls(*config);
    return std::move(*config);
}

}  // namespace

std::optional<fs::path> application_data_folder() {
    if (auto appdata = env_text("APPDATA")) return fs::path(*appdata);
    if (auto xdg = env_text("XDG_CONFIG_HOME"); xdg && !xdg->empty()) return fs::path(*xdg);
    if (auto home = env_text("HOME"); home && !home->empty()) return fs::path(*home) / ".config";
    return std::nullopt;
}

fs::path resolve_config_dir() {
    const auto base = application_data_folder();
    if (!base) return program_folder().value_or(current_folder());
    const fs::path folder = *base / kFolderName;
    std::error_code ec;
    fs::create_directories(folder, ec);

    if (import_technician_file(folder)) return folder;
    if (entry_exists(folder / kPlainName) || entry_exists(folder / kStoreName)) return folder;
    if (auto from = program_folder(); from && move_older_configuration(*from, folder)) {
        return folder;
    }
    move_older_configuration(current_folder(), folder);
    return folder;
}

void fill_blank_base_urls(AppConfig& config) {
    if (trim_unicode(config.bpjs.base_url_vclaim).empty()) {
        config.bpjs.base_url_vclaim = default_base_url_vclaim();
    }
    if (trim_unicode(config.bpjs.base_url_antrean).empty()) {
        config.bpjs.base_url_antrean = default_base_url_antrean();
    }
}

AppConfig load_app_config() {
    const fs::path folder = resolve_config_dir();
    const fs::path plain = folder / kPlainName;
    if (entry_exists(plain)) {
        if (auto text = read_utf8(plain)) {
            auto config = parse_app_config_text(*text);
            if (config) {
                fill_blank_base_urls(*config);
                const auto stored = write_file_atomic(
                    folder / kStoreName, encrypt_config_text(serialize_app_config_pretty(*config)));
                if (stored) {
                    remove_if_exists(plain);
                    common::log_out(
                        "[SECURITY] 🔒 [RELEASE] Mengenkripsi config.json ke config.enc dan "
                        "menghapus file plain text!");
                }
                return std::move(*config);
            }
            common::log_err(
                "[CONFIG] ❌ Gagal mem-parse file config.json: {}. Memeriksa file config.enc...",
                config.error());
        }
    }
    const fs::path stored = folder / kStoreName;
    if (entry_exists(stored)) {
        if (auto config = load_store(stored)) return std::move(*config);
    }
    common::log_out(
        "[CONFIG] ℹ️ Tidak ada berkas konfigurasi lokal ditemukan (config.json / config.enc). "
        "Menggunakan konfigurasi dasar (Setup Wizard dibutuhkan).");
    return default_app_config();
}

std::expected<void, std::string> write_config_enc(const AppConfig& config) {
    AppConfig copy = config;
    fill_blank_base_urls(copy);
    const std::string text = encrypt_config_text(serialize_app_config_pretty(copy));
    const fs::path folder = resolve_config_dir();
    const fs::path target = folder / kStoreName;
    if (auto written = write_file_atomic(target, text); !written) {
        return std::unexpected("Gagal menyimpan config.enc: " + written.error());
    }
    remove_if_exists(folder / kPlainName);
    common::log_out("[CONFIG] 🔒 Berhasil menyimpan konfigurasi terenkripsi AES-256 ke {}",
                    fs::absolute(target).string());
    return {};
}

void reset_factory_settings() {
    const fs::path folder = resolve_config_dir();
    remove_if_exists(folder / kStoreName);
    remove_if_exists(folder / kPlainName);
    // A technician's file still waiting at its source is imported again after a reset.
    remove_if_exists(folder / kLastImportName);
    common::log_out(
        "[CONFIG] 🧹 Pengaturan pabrik berhasil di-reset. Berkas config telah dibersihkan dari "
        "{}",
        folder.string());
}

}  // namespace kps::config
