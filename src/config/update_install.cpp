#include "config/update_install.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>
#include <utility>

#include "common/build_info.h"
#include "common/detached.h"
#include "common/http_client.h"
#include "common/log.h"
#include "common/minisign.h"
#include "platform/process.h"

namespace kps::config {

using common::Json;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kInstallerName = "KerovanaSulvakiSEP_Update_Setup.exe";
constexpr auto kDownloadLimit = std::chrono::seconds(300);
constexpr std::string_view kNoUpdaterKeyText =
    "Pembaruan langsung tidak tersedia: aplikasi ini dibuat tanpa kunci publik updater "
    "(KPS_UPDATER_PUBKEY). Pasang versi baru secara manual.";

std::string os_error(int code) {
    return fmt::format("{} (os error {})", std::strerror(code), code);
}

void emit(const std::shared_ptr<platform::AppEvents>& app, const UpdateProgressPayload& payload) {
    if (app) app->emit("updater-progress", Json(payload));
}

// One download at a time: a second one would race the first for the kiosk's exit.
std::atomic<bool> download_running{false};

struct RunningGuard {
    ~RunningGuard() { download_running = false; }
};

constexpr std::string_view kFolderPrefix = "kps-update-";
// A download ends within 300 s; a folder untouched for longer belongs to no running attempt.
constexpr std::time_t kStaleAfterSeconds = 600;

fs::path temp_folder() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : base;
}

// A folder only this user can enter, made for this download, so nobody can swap the
// installer between its verification and its start.
std::expected<fs::path, std::string> make_private_folder() {
    std::string pattern = (temp_folder() / (std::string(kFolderPrefix) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) return std::unexpected(os_error(errno));
    return fs::path(pattern);
}

// Download folders that earlier attempts left (a kiosk that ended before it could tidy up):
// only this user's own folders, never through a symbolic link.
void remove_stale_folders() {
    std::error_code ec;
    const std::time_t now = std::time(nullptr);
    for (auto it = fs::directory_iterator(temp_folder(), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const fs::path& path = it->path();
        if (!path.filename().string().starts_with(kFolderPrefix)) continue;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
            now - st.st_mtime < kStaleAfterSeconds) {
            continue;
        }
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
}

// Removes this attempt's download folder when the attempt ends, unless it was handed over to
// the installer's start.
struct FolderRemoval {
    fs::path folder;
    ~FolderRemoval() {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
};

// An open file descriptor that is closed on every path.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::expected<void, std::string> write_all(int fd, std::string_view chunk) {
    while (!chunk.empty()) {
        const ssize_t n = ::write(fd, chunk.data(), chunk.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(os_error(errno));
        }
        chunk.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

std::expected<std::string, std::string> read_file(const fs::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return std::unexpected(os_error(errno));
    std::string data;
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::unexpected(std::string("read error"));
    return data;
}

// Checks the downloaded installer against the signature published beside it.
std::expected<void, std::string> verify_installer(const std::string& download_url,
                                                  const fs::path& installer) {
    auto key = common::parse_minisign_public_key(common::updater_pubkey());
    if (!key) return std::unexpected(key.error());
    auto signature = common::http_send(
        {.url = signature_url_for(download_url), .timeout = std::chrono::seconds(30)});
    if (!signature) return std::unexpected("tanda tangan tidak dapat diunduh");
    if (signature->status < 200 || signature->status > 299) {
        return std::unexpected(
            fmt::format("tanda tangan tidak tersedia (HTTP {})", signature->status));
    }
    auto bytes = read_file(installer);
    if (!bytes) return std::unexpected(bytes.error());
    return common::verify_minisign(*key, signature->body, *bytes);
}

// Gives the page time to show the reply, then ends the kiosk so the installer can replace it.
// The installer has been running for a while by then and holds open what it still reads, so
// its download folder goes with the kiosk.
void run_installer_thread(const fs::path& folder) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    std::fflush(stdout);
    std::_Exit(0);
}

}  // namespace

void to_json(Json& j, const UpdateProgressPayload& p) {
    j = Json{{"downloaded", p.downloaded},
             {"total", p.total},
             {"percentage", p.percentage},
             {"status", p.status}};
}

std::uint8_t download_percentage(std::uint64_t downloaded, std::uint64_t total) {
    if (total == 0) return 0;
    const double percent = static_cast<double>(downloaded) / static_cast<double>(total) * 100.0;
    return static_cast<std::uint8_t>(std::min(percent, 100.0));
}

std::string signature_url_for(const std::string& download_url) {
    const size_t end = download_url.find_first_of("?#");
    if (end == std::string::npos) return download_url + ".minisig";
    return download_url.substr(0, end) + ".minisig" + download_url.substr(end);
}

std::expected<std::string, std::string> download_and_install_direct_update(
    const std::shared_ptr<platform::AppEvents>& app, const std::string& download_url) {
    // Without a key of its own the build could trust nothing it downloads: nothing is fetched.
    if (common::updater_pubkey().empty()) {
        return std::unexpected(std::string(kNoUpdaterKeyText));
    }
    if (download_running.exchange(true)) {
        return std::unexpected("Pengunduhan update lain sedang berjalan. Tunggu hingga selesai.");
    }
    RunningGuard running;
    common::log_out("[VESTRA-BACKEND] 🚀 Memulai pengunduhan update dari: {}", download_url);
    remove_stale_folders();

    FolderRemoval folder;
    fs::path installer;
    Fd file;
    UpdateProgressPayload progress;
    std::string failure;
    auto response = common::http_stream(
        {.url = download_url, .timeout = kDownloadLimit},
        [&](const common::HttpResponse& head) {
            if (head.status < 200 || head.status > 299) return false;
            progress.total = head.content_length().value_or(0);
            auto made = make_private_folder();
            if (!made) {
                failure = "Gagal membuat file installer sementara di %TEMP%: " + made.error();
                return false;
            }
            folder.folder = *made;
            installer = folder.folder / kInstallerName;
            file.fd = ::open(installer.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (file.fd < 0) {
                failure = "Gagal membuat file installer sementara di %TEMP%: " + os_error(errno);
                return false;
            }
            progress.status = "Memulai pengunduhan...";
            emit(app, progress);
            return true;
        },
        [&](std::string_view chunk) {
            if (auto written = write_all(file.fd, chunk); !written) {
                failure = "Gagal menulis data ke disk: " + written.error();
                return false;
            }
            progress.downloaded += chunk.size();
            progress.percentage = download_percentage(progress.downloaded, progress.total);
            progress.status = fmt::format("Mengunduh... {}%", progress.percentage);
            emit(app, progress);
            return true;
        });
    if (!failure.empty()) return std::unexpected(failure);
    if (!response) {
        switch (response.error().kind) {
            case common::HttpError::Kind::Builder:
            case common::HttpError::Kind::Request:
                return std::unexpected("Gagal menghubungi download URL: " + response.error().text);
            default:
                return std::unexpected("Error saat stream download: error decoding response body");
        }
    }
    if (response->status < 200 || response->status > 299) {
        return std::unexpected(
            fmt::format("Download gagal dengan status HTTP {}", response->status));
    }
    if (::close(file.fd) != 0) {
        file.fd = -1;
        return std::unexpected("Gagal menulis data ke disk: " + os_error(errno));
    }
    file.fd = -1;

    if (auto verified = verify_installer(download_url, installer); !verified) {
        return std::unexpected("Installer update ditolak: tanda tangan tidak sah (" +
                               verified.error() + "). Installer tidak dijalankan.");
    }
    common::log_out("[VESTRA-BACKEND] ✅ Download selesai: {} bytes. Menjalankan installer...",
                    progress.downloaded);
    progress.percentage = 100;
    progress.status = "Pemasangan installer sedang berjalan...";
    emit(app, progress);

    // Started before the reply, so a failed start is reported and the kiosk keeps running.
    ::chmod(installer.c_str(), 0700);
    if (auto started = platform::start_process(installer.string(), {"/S"}); !started) {
        progress.status = "Gagal menjalankan installer: " + started.error();
        emit(app, progress);
        return std::unexpected("Gagal menjalankan installer update: " + started.error());
    }
    // From here the folder belongs to the running installer.
    const fs::path handed_over = std::exchange(folder.folder, {});
    if (!common::start_detached([handed_over] { run_installer_thread(handed_over); })) {
        return std::unexpected(
            "Installer update sudah berjalan, tetapi aplikasi gagal menutup diri. Tutup aplikasi "
            "secara manual.");
    }
    return std::string("Pemasangan installer dimulai. Aplikasi akan memuat ulang otomatis.");
}

}  // namespace kps::config
