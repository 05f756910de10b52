#include "pdf/sep_folders.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace kps::pdf {
namespace {

TEST(SepFolders, DatePartsFollowTheDateRules) {
    struct Case {
        std::string tgl_sep;
        std::string year, month, day;
    };
    const Case cases[] = {
        {"2026-08-19", "2026", "08 AGUSTUS", "19"},
        {"2026-01-02", "2026", "01 JANUARI", "02"},
        {"2026-12-31", "2026", "12 DESEMBER", "31"},
        {"", "2026", "08 AGUSTUS", "01"},
        {"7", "2026", "08 AGUSTUS", "01"},
        {"2026-13-05", "2026", "13 BULAN", "05"},
        {"2026-00-05", "2026", "00 BULAN", "05"},
        {"2026.12.05", "2026", "08 AGUSTUS", "05"},  // no hyphen after the year: last two bytes
        {"2026-08", "2026", "08 AGUSTUS", "08"},
        {"2026-08-19 16:58:00", "2026", "08 AGUSTUS", "19"},
        {" 2026-08-19", " 202", "08 AGUSTUS", "19"},  // the year is cut from the stored text
        {"2025-05-07\n", "2025", "05 MEI", "07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sep_year_folder(c.tgl_sep), c.year) << "tgl_sep \"" << c.tgl_sep << "\"";
        EXPECT_EQ(sep_month_folder(c.tgl_sep), c.month) << "tgl_sep \"" << c.tgl_sep << "\"";
        EXPECT_EQ(sep_day_folder(c.tgl_sep), c.day) << "tgl_sep \"" << c.tgl_sep << "\"";
    }
    const char* months[] = {"01 JANUARI",   "02 FEBRUARI", "03 MARET",    "04 APRIL",
                            "05 MEI",       "06 JUNI",     "07 JULI",     "08 AGUSTUS",
                            "09 SEPTEMBER", "10 OKTOBER",  "11 NOVEMBER", "12 DESEMBER"};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(sep_month_folder(fmt::format("2026-{:02}-01", m)), months[m - 1]);
    }
}

TEST(SepFolders, CareFolderIsRanapForInpatientCare) {
    const std::pair<std::string, std::string> cases[] = {
        {"Rawat Inap", "RANAP"},  {"RAWAT INAP", "RANAP"}, {"inap", "RANAP"},
        {"Rawat Jalan", "RAJAL"}, {"", "RAJAL"},           {"Rawat In ap", "RAJAL"},
    };
    for (const auto& [jns_rawat, folder] : cases) {
        EXPECT_EQ(sep_care_folder(jns_rawat), folder) << "jns_rawat \"" << jns_rawat << "\"";
    }
}

TEST(SepFolders, SafePathPartKeepsEveryNameAtItsOwnLevel) {
    const std::pair<std::string, std::string> cases[] = {
        {"0301R0010826V000001.pdf", "0301R0010826V000001.pdf"},
        {"08 AGUSTUS", "08 AGUSTUS"},
        {"../../etc/passwd.pdf", ".._.._etc_passwd.pdf"},
        {"..\\..\\x.pdf", ".._.._x.pdf"},
        {"C:\\Windows", "C__Windows"},
        {"/abs", "_abs"},
        {".", "_"},
        {"..", "__"},
        {"", "_"},
        {"a\nb\x7F", "a_b_"},
        {"caf\u00E9", "caf\u00E9"},
        {"\xC3", "_"},  // half a character, cut by the byte rules
    };
    for (const auto& [text, name] : cases) {
        EXPECT_EQ(safe_path_part(text), name) << "text \"" << text << "\"";
    }
}

TEST(SepFolders, RelativePathIsYearCareMonthDayAndFile) {
    SepPrintData d;
    d.tgl_sep = "2026-08-19";
    d.jns_rawat = "Rawat Jalan";
    d.no_sep = "0301R0010826V000001";
    EXPECT_EQ(sep_relative_path(d), "2026/RAJAL/08 AGUSTUS/19/0301R0010826V000001.pdf");

    d.tgl_sep = "../../..";
    d.no_sep = "../../../../escape";
    const auto path = sep_relative_path(d);
    for (const auto& part : path) EXPECT_NE(part, "..") << path;
    EXPECT_EQ(std::distance(path.begin(), path.end()), 5) << path;
}

}  // namespace
}  // namespace kps::pdf
