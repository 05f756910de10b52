#include "pdf/sep_page.h"

#include <qrencode.h>

#include <memory>
#include <string_view>
#include <system_error>

#include "common/log.h"
#include "pdf/code128.h"
#include "pdf/logo_image.h"
#include "pdf/quoted_path.h"
#include "pdf/replace_file.h"
#include "pdf/sep_text.h"

namespace kps::pdf {
namespace {

constexpr float pt_per_mm = 2.834646f;  // 72 / 25.4

// A5 landscape.
constexpr float page_width_pt = 595.2756f;
constexpr float page_height_pt = 420.9449f;

constexpr float logo_dpi = 315.0f;

constexpr float module_width = 0.27f;  // barcode module, mm
constexpr float bar_height = 7.5f;

void draw_text(PdfLayer& layer, PdfFont font, float size, float x, float y, std::string_view text) {
    layer.text(font, size, x * pt_per_mm, y * pt_per_mm, text);
}

void draw_centred(PdfLayer& layer, PdfFont font, float size, float centre, float y,
                  std::string_view text) {
    const float width = estimate_text_width(text, size, font == PdfFont::helvetica_bold);
    draw_text(layer, font, size, centre - width / 2.0f, y, text);
}

void draw_logo(PdfDocument& document) {
    std::optional<RgbImage> logo = prepare_logo(sep_logo_png());
    if (!logo) return;  // the page goes without it
    const float width = static_cast<float>(logo->width) * 72.0f / logo_dpi;
    const float height = static_cast<float>(logo->height) * 72.0f / logo_dpi;
    document.layer.image(10.0f * pt_per_mm, 131.5f * pt_per_mm, width, height);
    document.image = std::move(logo);
}

void draw_barcode(PdfLayer& layer, std::string_view no_sep) {
    const std::string modules = code128b_modules(no_sep);
    for (std::size_t i = 0; i < modules.size(); ++i) {
        if (modules[i] != '1') continue;
        draw_filled_rect(layer, 126.0f + module_width * static_cast<float>(i), 114.0f, module_width,
                         bar_height);
    }
}

struct TableRow {
    float y;
    std::string_view left_label;
    std::string left_value;
    std::string_view right_label;  // empty: nothing on the right
    std::string right_value;
};

void draw_table(PdfLayer& layer, const SepPrintData& d) {
    const TableRow rows[] = {
        {114.0f, "No. SEP", d.no_sep, "", ""},
        {108.2f, "Tgl. SEP", format_tanggal_sep(d.tgl_sep), "No. Rawat", d.no_rawat},
        {102.4f, "No. Kartu", fmt::format("{} ( MR : {} )", d.no_kartu, d.no_rm), "No. Reg",
         d.no_reg},
        {96.6f, "Nama Peserta", d.nama_peserta, "Peserta", d.peserta},
        {90.8f, "Tgl. Lahir", format_tanggal_sep(d.tgl_lahir), "Jns. Rawat", d.jns_rawat},
        {85.0f, "No. Telepon", d.no_telepon, "Jns.Kunjungan", fmt::format("- {}", d.jns_kunjungan)},
        {79.2f, "Sub/Spesialis", d.sub_spesialis, "", ""},
        {73.4f, "Dokter", d.dokter, "Poli Perujuk", d.poli_perujuk},
        {67.6f, "Faskes Perujuk", d.faskes_perujuk, "Kls. Hak", d.kls_hak},
        {61.8f, "Diagnosa Awal", d.diagnosa_awal, "Kls. Rawat", d.kls_rawat},
        {54.0f, "Catatan", d.catatan, "Penjamin", d.penjamin},
    };
    constexpr PdfFont font = PdfFont::helvetica;
    constexpr float size = 8.0f;
    for (const TableRow& row : rows) {
        draw_text(layer, font, size, 10.0f, row.y, row.left_label);
        draw_text(layer, font, size, 33.0f, row.y, ":");
        draw_text(layer, font, size, 35.5f, row.y, row.left_value);
        if (row.right_label.empty()) continue;
        draw_text(layer, font, size, 126.0f, row.y, row.right_label);
        draw_text(layer, font, size, 149.0f, row.y, ":");
        draw_text(layer, font, size, 151.5f, row.y, row.right_value);
    }
}

struct QrCodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

// The smallest symbol at level M; null when the text does not fit version 40.
std::unique_ptr<QRcode, QrCodeFree> encode_qr(const std::string& text) {
    if (text.find('\0') != std::string::npos) {
        // The mode-choosing encoder stops at a NUL byte; keep every byte in one 8-bit segment.
        return std::unique_ptr<QRcode, QrCodeFree>(QRcode_encodeData(
            static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
            QR_ECLEVEL_M));
    }
    return std::unique_ptr<QRcode, QrCodeFree>(
        QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
}

void draw_qr(PdfLayer& layer, const std::string& text) {
    const auto code = encode_qr(text);
    if (!code) return;
    const int n = code->width;
    const float side = 16.0f / static_cast<float>(n);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            if ((code->data[r * n + c] & 1) == 0) continue;
            draw_filled_rect(layer, 156.0f + static_cast<float>(c) * side,
                             12.0f + static_cast<float>(n - 1 - r) * side, side, side);
        }
    }
}

}  // namespace

void draw_filled_rect(PdfLayer& layer, float x, float y, float width, float height) {
    layer.fill_rect(x * pt_per_mm, y * pt_per_mm, width * pt_per_mm, height * pt_per_mm);
}

PdfDocument build_sep_document(const SepPrintData& d) {
    PdfDocument document;
    document.title = "Surat Elegibilitas Peserta";
    document.layer_name = "Layer 1";
    document.width = page_width_pt;
    document.height = page_height_pt;
    PdfLayer& layer = document.layer;
    layer.set_fill_rgb(0, 0, 0);
    layer.set_stroke_rgb(0, 0, 0);

    draw_logo(document);
    const std::string hospital_line = format_nama_rs(d.nama_rs);
    draw_centred(layer, PdfFont::helvetica_bold, 11.5f, 105.0f, 140.0f,
                 "SURAT ELEGIBILITAS PESERTA");
    draw_centred(layer, PdfFont::helvetica_bold, 10.0f, 105.0f, 134.5f, hospital_line);
    draw_barcode(layer, d.no_sep);
    draw_table(layer, d);

    draw_text(layer, PdfFont::helvetica_oblique, 6.5f, 10.0f, 25.0f,
              "*Saya Menyetujui BPJS Kesehatan menggunakan informasi Medis Pasien jika "
              "diperlukan.");
    draw_text(layer, PdfFont::helvetica_oblique, 6.5f, 10.0f, 21.2f,
              "*SEP bukan sebagai bukti penjaminan peserta");
    draw_text(layer, PdfFont::helvetica, 6.5f, 10.0f, 17.4f,
              fmt::format("Cetakan ke {}  {}", d.cetakan_ke, d.waktu_cetak));

    draw_centred(layer, PdfFont::helvetica, 7.5f, 164.0f, 32.0f, "Pasien/Keluarga Pasien");
    draw_qr(layer, sep_signature_text(d));
    draw_centred(layer, PdfFont::helvetica_bold, 8.0f, 164.0f, 7.5f, d.nama_peserta);
    return document;
}

std::expected<void, std::string> write_sep_pdf(const SepPrintData& data,
                                               const std::filesystem::path& path) {
    if (path.has_parent_path()) {
        std::error_code ignored;  // a folder that cannot be made shows when the file is created
        std::filesystem::create_directories(path.parent_path(), ignored);
    }
    const auto bytes = render_pdf(build_sep_document(data));
    if (!bytes) return std::unexpected(fmt::format("Gagal menulis konten PDF: {}", bytes.error()));
    const auto saved = replace_file(path, *bytes);
    if (!saved) {
        if (saved.error().stage == ReplaceFileError::Stage::create) {
            return std::unexpected(fmt::format("Gagal membuat file PDF di {}: {}",
                                               quoted_path(path.string()), saved.error().reason));
        }
        return std::unexpected(fmt::format("Gagal menulis konten PDF: {}", saved.error().reason));
    }
    common::log_out("[PDF-SEP] ✅ Berhasil menyimpan PDF SEP ke {}", quoted_path(path.string()));
    return {};
}

}  // namespace kps::pdf
