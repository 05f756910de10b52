#include "pdf/sep_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "pdf_tools.h"
#include "temp_dir.h"

namespace kps::pdf {
namespace {

using kps::tests::find_word;
using kps::tests::TempDir;

constexpr double pt_per_mm = 72.0 / 25.4;
constexpr double page_height_pt = 420.9449;

SepPrintData sample() {
    SepPrintData d;
    d.no_sep = "0301R0010826V000042";
    d.tgl_sep = "2026-08-19";
    d.no_kartu = "0001234567890";
    d.no_rm = "123456";
    d.nama_peserta = "SITI AMINAH";
    d.tgl_lahir = "1985-03-07";
    d.no_telepon = "081234567890";
    d.sub_spesialis = "PENYAKIT DALAM";
    d.dokter = "dr. Budi, Sp.PD";
    d.faskes_perujuk = "PUSKESMAS MELATI";
    d.diagnosa_awal = "K30 Dyspepsia";
    d.catatan = "KONTROL";
    d.no_rawat = "2026/08/19/000042";
    d.no_reg = "007";
    d.peserta = "PBI (APBN)";
    d.jns_rawat = "Rawat Jalan";
    d.jns_kunjungan = "Kunjungan Kontrol(ulangan)";
    d.poli_perujuk = "-";
    d.kls_hak = "Kelas 3";
    d.kls_rawat = "";
    d.penjamin = "BPJS Kesehatan";
    d.cetakan_ke = 2;
    d.waktu_cetak = "19/08/2026 09:15:00";
    d.nama_rs = "RS Melati";
    d.kabupaten = "Bogor";
    d.tgl_ttd = "2026-08-19";
    return d;
}

std::filesystem::path write_sample(const TempDir& dir, const SepPrintData& d) {
    const auto path = dir.path() / "sep.pdf";
    testing::internal::CaptureStdout();
    const auto written = write_sep_pdf(d, path);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(written) << written.error();
    EXPECT_EQ(out, "[PDF-SEP] ✅ Berhasil menyimpan PDF SEP ke \"" + path.string() + "\"\n");
    return path;
}

// A word's baseline in millimetres from the bottom of the page (poppler puts the box's bottom
// at the Helvetica descent, 0.207 of the size, below the baseline).
double baseline_mm(const kps::tests::PdfWord& w, double size) {
    return (page_height_pt - (w.y_max - 0.207 * size)) / pt_per_mm;
}

TEST(SepPage, FileIsAValidA5LandscapePdfWithTitleAndStandardFonts) {
    TempDir dir;
    const auto pdf = write_sample(dir, sample());
    const std::string check = kps::tests::run_tool({"qpdf", "--check", pdf.string()});
    EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;

    const std::string info = kps::tests::run_tool({"pdfinfo", pdf.string()});
    EXPECT_NE(info.find("Title:           Surat Elegibilitas Peserta"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       595.276 x 420.945 pts (A5)"), std::string::npos) << info;

    // name, type ("Type 1"), encoding, embedded, subset, unicode map, object, generation
    std::istringstream fonts(kps::tests::run_tool({"pdffonts", pdf.string()}));
    std::vector<std::string> rows;
    for (std::string line; std::getline(fonts, line);) {
        std::istringstream fields(line);
        std::string name, type, one, encoding, embedded;
        fields >> name >> type >> one >> encoding >> embedded;
        if (type == "Type" && one == "1") rows.push_back(name + " " + encoding + " " + embedded);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Helvetica WinAnsi no", "Helvetica-Bold WinAnsi no",
                                              "Helvetica-Oblique WinAnsi no"}));
}

TEST(SepPage, PageContentSitsOnTheNamedLayer) {
    TempDir dir;
    const auto pdf = write_sample(dir, sample());
    const auto qdf = dir.path() / "qdf.pdf";
    kps::tests::run_tool({"qpdf", "--qdf", "--object-streams=disable", pdf.string(), qdf.string()});
    const std::string text = kps::tests::read_file(qdf);
    EXPECT_NE(text.find("/Type /OCG"), std::string::npos);
    EXPECT_NE(text.find("/Name (Layer 1)"), std::string::npos);
    EXPECT_NE(text.find("/OCProperties"), std::string::npos);
    EXPECT_NE(text.find("/OC /L1 BDC"), std::string::npos);
    EXPECT_NE(text.find("EMC"), std::string::npos);
}

TEST(SepPage, KeyTextsStandWhereTheFormPutsThem) {
    TempDir dir;
    const auto words = kps::tests::pdf_words(write_sample(dir, sample()));
    struct Placed {
        std::string word;
        double x_mm, y_mm, size;
    };
    const Placed expected[] = {
        {"SURAT", 69.60, 140.0, 11.5},
        {"No.", 10.0, 114.0, 8},
        {"0301R0010826V000042", 35.5, 114.0, 8},
        {"19/08/2026", 35.5, 108.2, 8},
        {"07/03/1985", 35.5, 90.8, 8},
        {"2026/08/19/000042", 151.5, 108.2, 8},
        {"Jns.Kunjungan", 126.0, 85.0, 8},
        {"Penjamin", 126.0, 54.0, 8},
        {"Catatan", 10.0, 54.0, 8},
        {"*SEP", 10.0, 21.2, 6.5},
        {"Cetakan", 10.0, 17.4, 6.5},
        {"Pasien/Keluarga", 149.84, 32.0, 7.5},
    };
    for (const auto& e : expected) {
        const auto w = find_word(words, e.word);
        EXPECT_NEAR(w.x_min / pt_per_mm, e.x_mm, 0.05) << e.word;
        EXPECT_NEAR(baseline_mm(w, e.size), e.y_mm, 0.2) << e.word;
    }
    // The hospital line is centred on 105 mm by the estimate: "RUMAH SAKIT Melati" in bold 10
    // is (9 x 0.65 + 2 x 0.85 + 2 x 0.28 + 1.95) x 10 x 1.08 x 0.352778 = 38.33 mm wide.
    const auto rumah = find_word(words, "RUMAH");
    EXPECT_NEAR(rumah.x_min / pt_per_mm, 105.0 - 38.33 / 2, 0.05);
    EXPECT_NEAR(baseline_mm(rumah, 10), 134.5, 0.2);
    // The name under the QR code (its second appearance), bold 8, centred on 164 mm.
    const auto siti = kps::tests::find_words(words, "SITI").back();
    EXPECT_NEAR(baseline_mm(siti, 8), 7.5, 0.2);
    EXPECT_LT(siti.x_min / pt_per_mm, 164.0);
}

TEST(SepPage, BarcodeReadsAsTheSepNumberAndQrAsTheSignatureText) {
    TempDir dir;
    const auto symbols = kps::tests::decode_symbols(write_sample(dir, sample()));
    EXPECT_EQ(symbols, (std::vector<std::string>{
                           "QR-Code:Dikeluarkan di RUMAH SAKIT Melati, Kabupaten/Kota Bogor "
                           "Ditandatangani secara elektronik oleh SITI AMINAH ID 0001234567890 "
                           "2026-08-19",
                           "CODE-128:0301R0010826V000042"}));
}

TEST(SepPage, EveryPrintableCharacterSurvivesTheBarcode) {
    // Three numbers covering blank to '~' between them, and so many check values.
    std::string all;
    for (char c = ' '; c <= '~'; ++c) all.push_back(c);
    for (const std::string& no_sep :
         {all.substr(0, 24), all.substr(24, 24), all.substr(48, 24), all.substr(72)}) {
        TempDir dir;
        SepPrintData d = sample();
        d.no_sep = no_sep;
        const auto symbols = kps::tests::decode_symbols(write_sample(dir, d));
        EXPECT_NE(std::find(symbols.begin(), symbols.end(), "CODE-128:" + no_sep), symbols.end())
            << "barcode of \"" << no_sep << "\" did not read back";
    }
}

TEST(SepPage, NonAsciiTextsAreReplacedNotDropped) {
    TempDir dir;
    SepPrintData d = sample();
    d.nama_peserta = "JOSÉ 王";
    d.dokter = "dr. (Ana) \\ Ñ";
    const auto words = kps::tests::pdf_words(write_sample(dir, d));
    find_word(words, "JOSÉ");
    find_word(words, "?");
    find_word(words, "(Ana)");
    find_word(words, "Ñ");
}

TEST(SepPage, TooLongQrTextLeavesOnlyTheQrCodeOut) {
    TempDir dir;
    SepPrintData d = sample();
    d.tgl_ttd = std::string(3000, 'x');  // beyond version 40 at level M
    const auto pdf = write_sample(dir, d);
    kps::tests::run_tool({"qpdf", "--check", pdf.string()});
    const auto symbols = kps::tests::decode_symbols(pdf);
    EXPECT_EQ(symbols, std::vector<std::string>{"CODE-128:0301R0010826V000042"});
    find_word(kps::tests::pdf_words(pdf), "Pasien/Keluarga");
}

TEST(SepPage, MissingFoldersAreMadeAndAnExistingFileIsReplaced) {
    TempDir dir;
    const auto path = dir.path() / "a" / "b" / "sep.pdf";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(write_sep_pdf(sample(), path));
    const std::string first = kps::tests::read_file(path);
    SepPrintData other = sample();
    other.no_sep = "X";
    ASSERT_TRUE(write_sep_pdf(other, path));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(kps::tests::read_file(path), first);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1)
        << "a temporary file was left beside the PDF";
}

TEST(SepPage, FileThatCannotBeCreatedGivesTheQuotedPathAndTheSystemText) {
    TempDir dir;
    const auto blocker = dir.path() / "plain-file";
    { std::ofstream(blocker) << "x"; }
    const auto under_file = blocker / "sep.pdf";
    const auto as_folder = dir.path() / "folder.pdf";
    std::filesystem::create_directory(as_folder);
    testing::internal::CaptureStdout();
    const auto a = write_sep_pdf(sample(), under_file);
    const auto b = write_sep_pdf(sample(), as_folder);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no success line on failure";
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(),
              "Gagal membuat file PDF di \"" + under_file.string() + "\": Not a directory");
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error(),
              "Gagal membuat file PDF di \"" + as_folder.string() + "\": Is a directory");
}

}  // namespace
}  // namespace kps::pdf
