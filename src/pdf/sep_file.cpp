#include "pdf/sep_file.h"

#include "common/detached.h"
#include "common/log.h"
#include "pdf/quoted_path.h"
#include "pdf/sep_folders.h"
#include "pdf/sep_page.h"

namespace kps::pdf {

bool is_windows_drive_path(std::string_view base) {
    const bool letter = base.size() >= 2 &&
                        ((base[0] >= 'A' && base[0] <= 'Z') || (base[0] >= 'a' && base[0] <= 'z'));
    return letter && base[1] == ':';
}

namespace {

// The attempt in the configured folder. A folder stored by a Windows kiosk ("C:\\SEP") would
// be taken here as a relative name and filed wherever the kiosk runs: it cannot be made.
std::expected<void, std::string> write_configured(const SepPrintData& data, const std::string& base,
                                                  const std::filesystem::path& path) {
    if (is_windows_drive_path(base)) {
        return std::unexpected(
            fmt::format("Gagal membuat folder {}: huruf drive Windows tidak ada di sistem ini",
                        quoted_path(base)));
    }
    return write_sep_pdf(data, path);
}

}  // namespace

std::expected<std::filesystem::path, std::string> generate_sep_pdf(const SepPrintData& data,
                                                                   const std::string& base) {
    const std::filesystem::path relative = sep_relative_path(data);
    const std::filesystem::path path = std::filesystem::path(base) / relative;
    common::log_out("[PDF-SEP] 📄 Memulai generate file PDF SEP ke: {}", quoted_path(path.string()));
    const auto written = write_configured(data, base, path);
    if (written) return path;
    common::log_err(
        "[PDF-SEP] ⚠️ Gagal menyimpan ke network share {}: {}. Menyimpan backup lokal...",
        quoted_path(path.string()), written.error());

    const std::filesystem::path fallback = std::filesystem::path("PDF_SEP") / relative;
    const auto saved = write_sep_pdf(data, fallback);
    if (saved) return fallback;
    return std::unexpected(
        fmt::format("Gagal menyimpan PDF di lokal & network: {}", saved.error()));
}

void run_sep_pdf_thread(SepPrintData data, std::string base) {
    const auto result = generate_sep_pdf(data, base);
    if (!result) common::log_err("[PDF-SEP] ❌ {}", result.error());
}

bool start_sep_pdf_thread(SepPrintData data, std::string base) {
    return common::start_detached([data = std::move(data), base = std::move(base)]() mutable {
        run_sep_pdf_thread(std::move(data), std::move(base));
    });
}

}  // namespace kps::pdf
