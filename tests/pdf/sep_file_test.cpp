#include "pdf/sep_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "common/detached.h"
#include "pdf_tools.h"
#include "running_process.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace kps::pdf {
namespace {

using kps::testing::WorkingDir;
using kps::tests::TempDir;
namespace fs = std::filesystem;

SepPrintData record(std::string no_sep) {
    SepPrintData d;
    d.no_sep = std::move(no_sep);
    d.tgl_sep = "2026-08-19";
    d.jns_rawat = "Rawat Jalan";
    d.nama_peserta = "PASIEN UJI";
    d.no_kartu = "0001234567890";
    d.nama_rs = "RS Uji";
    d.kabupaten = "Bogor";
    return d;
}

struct Captured {
    std::string out, err;
};

template <typename F>
Captured capture(F&& body) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    body();
    Captured c;
    c.out = ::testing::internal::GetCapturedStdout();
    c.err = ::testing::internal::GetCapturedStderr();
    return c;
}

void make_plain_file(const fs::path& path) {
    std::ofstream(path) << "not a folder";
}

TEST(SepFile, WritesIntoTheDatedTreeUnderTheSepFolder) {
    TempDir dir;
    const std::string base = (dir.path() / "SEP").string();
    std::expected<fs::path, std::string> result;
    const auto logs =
        capture([&] { result = generate_sep_pdf(record("0301R0010826V000001"), base); });
    ASSERT_TRUE(result) << result.error();
    const fs::path expected = fs::path(base) / "2026/RAJAL/08 AGUSTUS/19/0301R0010826V000001.pdf";
    EXPECT_EQ(*result, expected);
    EXPECT_TRUE(fs::is_regular_file(expected));
    EXPECT_EQ(logs.out, "[PDF-SEP] 📄 Memulai generate file PDF SEP ke: \"" + expected.string() +
                            "\"\n[PDF-SEP] ✅ Berhasil menyimpan PDF SEP ke \"" + expected.string() +
                            "\"\n");
    EXPECT_EQ(logs.err, "");
}

TEST(SepFile, InpatientCareGoesToRanap) {
    TempDir dir;
    SepPrintData d = record("R1");
    d.jns_rawat = "Rawat Inap";
    std::expected<fs::path, std::string> result;
    capture([&] { result = generate_sep_pdf(d, dir.path().string()); });
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, dir.path() / "2026/RANAP/08 AGUSTUS/19/R1.pdf");
}

TEST(SepFile, RecordTextsCannotLeaveTheSepFolder) {
    TempDir dir;
    SepPrintData d = record("../../../../escaped");
    d.tgl_sep = "../..";
    const fs::path base = dir.path() / "share" / "SEP";
    std::expected<fs::path, std::string> result;
    capture([&] { result = generate_sep_pdf(d, base.string()); });
    ASSERT_TRUE(result) << result.error();
    const auto relative = fs::relative(fs::weakly_canonical(*result), fs::weakly_canonical(base));
    EXPECT_NE(*relative.begin(), "..") << *result;
    EXPECT_EQ(std::distance(relative.begin(), relative.end()), 5) << *result;
    EXPECT_TRUE(fs::is_regular_file(*result));
}

TEST(SepFile, UnreachableSepFolderFallsBackToLocalPdfSep) {
    TempDir dir;
    WorkingDir in(dir.path());
    make_plain_file(dir.path() / "offline");
    const std::string base = (dir.path() / "offline" / "SEP").string();
    std::expected<fs::path, std::string> result;
    const auto logs = capture([&] { result = generate_sep_pdf(record("FB1"), base); });
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, fs::path("PDF_SEP/2026/RAJAL/08 AGUSTUS/19/FB1.pdf"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / *result));
    const std::string failed = base + "/2026/RAJAL/08 AGUSTUS/19/FB1.pdf";
    EXPECT_EQ(logs.err, "[PDF-SEP] ⚠️ Gagal menyimpan ke network share \"" + failed +
                            "\": Gagal membuat file PDF di \"" + failed +
                            "\": Not a directory. Menyimpan backup lokal...\n");
    EXPECT_EQ(logs.out, "[PDF-SEP] 📄 Memulai generate file PDF SEP ke: \"" + failed +
                            "\"\n[PDF-SEP] ✅ Berhasil menyimpan PDF SEP ke "
                            "\"PDF_SEP/2026/RAJAL/08 AGUSTUS/19/FB1.pdf\"\n");
}

TEST(SepFile, WindowsDriveFolderIsNoFolderHereAndFallsBackToLocalPdfSep) {
    struct Case {
        std::string base;
        std::string shown;  // as the log line quotes it
    };
    for (const Case& c :
         {Case{"C:\\SEP", "C:\\\\SEP"}, Case{"d:/arsip/SEP", "d:/arsip/SEP"}, Case{"Z:", "Z:"}}) {
        TempDir dir;
        WorkingDir in(dir.path());
        std::expected<fs::path, std::string> result;
        const auto logs = capture([&] { result = generate_sep_pdf(record("W1"), c.base); });
        ASSERT_TRUE(result) << c.base << ": " << result.error();
        EXPECT_EQ(*result, fs::path("PDF_SEP/2026/RAJAL/08 AGUSTUS/19/W1.pdf")) << c.base;
        EXPECT_TRUE(fs::is_regular_file(dir.path() / *result)) << c.base;
        // Nothing named after the drive folder appears where the kiosk runs.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1) << c.base;
        EXPECT_EQ(logs.err, "[PDF-SEP] ⚠️ Gagal menyimpan ke network share \"" + c.shown +
                                "/2026/RAJAL/08 AGUSTUS/19/W1.pdf\": Gagal membuat folder \"" +
                                c.shown +
                                "\": huruf drive Windows tidak ada di sistem ini. Menyimpan "
                                "backup lokal...\n")
            << c.base;
    }
    EXPECT_FALSE(is_windows_drive_path("/home/kiosk/Documents/SEP"));
    EXPECT_FALSE(is_windows_drive_path("SEP:arsip"));
    EXPECT_FALSE(is_windows_drive_path("1:/SEP"));
}

TEST(SepFile, BothTreesFailingGivesTheFallbackErrorAndTheThreadLogsIt) {
    TempDir dir;
    WorkingDir in(dir.path());
    make_plain_file(dir.path() / "offline");
    make_plain_file(dir.path() / "PDF_SEP");
    const std::string base = (dir.path() / "offline").string();
    std::expected<fs::path, std::string> result;
    capture([&] { result = generate_sep_pdf(record("FB2"), base); });
    ASSERT_FALSE(result);
    const std::string expected_error =
        "Gagal menyimpan PDF di lokal & network: Gagal membuat file PDF di "
        "\"PDF_SEP/2026/RAJAL/08 AGUSTUS/19/FB2.pdf\": Not a directory";
    EXPECT_EQ(result.error(), expected_error);

    const auto logs = capture([&] { run_sep_pdf_thread(record("FB2"), base); });
    EXPECT_NE(logs.err.find("[PDF-SEP] ⚠️ Gagal menyimpan ke network share"),
              std::string::npos);
    EXPECT_NE(logs.err.find("[PDF-SEP] ❌ " + expected_error + "\n"), std::string::npos) << logs.err;
}

TEST(SepFile, DetachedThreadWritesTheFile) {
    TempDir dir;
    const auto logs = capture([&] {
        ASSERT_TRUE(start_sep_pdf_thread(record("T1"), dir.path().string()));
        ASSERT_TRUE(kps::common::wait_for_detached(kps::tools::kReadyLimit));
    });
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "2026/RAJAL/08 AGUSTUS/19/T1.pdf")) << logs.err;
}

TEST(SepFile, ConcurrentSepsIntoOneNewDayFolderAllSucceed) {
    TempDir dir;
    const std::string base = (dir.path() / "SEP").string();
    constexpr int count = 8;
    const auto logs = capture([&] {
        std::vector<std::thread> writers;
        std::vector<int> ok(count, 0);
        for (int i = 0; i < count; ++i) {
            writers.emplace_back([&, i] {
                ok[i] = generate_sep_pdf(record("C" + std::to_string(i)), base).has_value();
            });
        }
        for (auto& w : writers) w.join();
        for (int i = 0; i < count; ++i) EXPECT_TRUE(ok[i]) << "writer " << i;
    });
    const fs::path day = fs::path(base) / "2026/RAJAL/08 AGUSTUS/19";
    EXPECT_EQ(std::distance(fs::directory_iterator(day), {}), count) << logs.err;
    EXPECT_EQ(logs.err, "");
    for (int i = 0; i < count; ++i) {
        const auto pdf = day / ("C" + std::to_string(i) + ".pdf");
        kps::tests::run_tool({"qpdf", "--check", pdf.string()});
    }
}

}  // namespace
}  // namespace kps::pdf
