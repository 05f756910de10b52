#include "pdf/sep_text.h"

#include <gtest/gtest.h>

#include "pdf/quoted_path.h"
#include "pdf/win_ansi.h"

namespace kps::pdf {
namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

TEST(SepText, DatesShowAsDayMonthYearOnlyWhenTheyStartWithAnIsoDate) {
    const TextCase cases[] = {
        {"2026-08-19", "19/08/2026"},
        {"  2026-08-19\t", "19/08/2026"},
        {"2026-08-19 16:58:00", "19/08/2026"},
        {"2026-08-19T16:58", "19/08/2026"},
        {"2026-8-19", "2026-8-19"},
        {"19/08/2026", "19/08/2026"},
        {" 19/08/2026 ", "19/08/2026"},
        {"", ""},
        {"2026-08-1", "2026-08-1"},      // shorter than ten bytes
        {"2026-0-8-19", "2026-0-8-19"},  // a third hyphen inside the first ten bytes
        {"abcd-ef-gh", "gh/ef/abcd"},    // the form counts, not the digits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_tanggal_sep(c.input), c.expected) << "date \"" << c.input << "\"";
    }
}

TEST(SepText, HospitalLineIsLedByRumahSakit) {
    const TextCase cases[] = {
        {"", "RUMAH SAKIT"},
        {" \t\n", "RUMAH SAKIT"},
        {"Rumah Sakit Bunda", "Rumah Sakit Bunda"},
        {"  rumah sakit Bunda  ", "rumah sakit Bunda"},
        {"RUMAH SAKIT DERVANTA", "RUMAH SAKIT DERVANTA"},
        {"RS Bunda", "RUMAH SAKIT Bunda"},
        {"rs   Bunda", "RUMAH SAKIT Bunda"},
        {"RSUD Bunda", "RSUD Bunda"},
        {"RS", "RS"},
        {"Klinik Bunda", "RUMAH SAKIT Klinik Bunda"},
        {"R", "RUMAH SAKIT R"},
        {"\u00A0RS Bunda\u3000", "RUMAH SAKIT Bunda"},  // Unicode white space is trimmed too
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_nama_rs(c.input), c.expected) << "name \"" << c.input << "\"";
    }
}

TEST(SepText, CityLineAddsKabupatenKotaUnlessTheTextNamesOne) {
    const TextCase cases[] = {
        {"Kabupaten Bogor", "Kabupaten Bogor"},
        {"KABUPATEN BOGOR", "KABUPATEN BOGOR"},
        {"KOTA Bandung", "KOTA Bandung"},
        {"kota bandung", "kota bandung"},
        {"Bunda", "Kabupaten/Kota Bunda"},
        {"", "Kabupaten/Kota "},
        {" Kota Bandung", "Kabupaten/Kota  Kota Bandung"},  // tested as stored, not trimmed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_kota(c.input), c.expected) << "kabupaten \"" << c.input << "\"";
    }
}

TEST(SepText, SignatureTextNamesHospitalCityParticipantCardAndDate) {
    SepPrintData d;
    d.nama_rs = "RS Bunda";
    d.kabupaten = "Bogor";
    d.nama_peserta = "SITI AMINAH";
    d.no_kartu = "0001234567890";
    d.tgl_ttd = "2026-08-19";
    EXPECT_EQ(sep_signature_text(d),
              "Dikeluarkan di RUMAH SAKIT Bunda, Kabupaten/Kota Bogor Ditandatangani secara "
              "elektronik oleh SITI AMINAH ID 0001234567890 2026-08-19");
    d.kabupaten = "";
    EXPECT_NE(sep_signature_text(d).find("Kabupaten/Kota  Ditandatangani"), std::string::npos);
}

TEST(SepText, WidthEstimateUsesTheFixedFactors) {
    struct WidthCase {
        std::string text;
        float size;
        bool bold;
        float mm;
    };
    const WidthCase cases[] = {
        {"SURAT ELEGIBILITAS PESERTA", 11.5f, true, 70.81f},
        {"Pasien/Keluarga Pasien", 7.5f, false, 28.31f},
        {"", 10.0f, true, 0.0f},
        {"i", 10.0f, false, 0.28f * 10 * 0.352778f},
        {"r", 10.0f, false, 0.35f * 10 * 0.352778f},
        {"W", 10.0f, false, 0.85f * 10 * 0.352778f},
        {"Q", 10.0f, false, 0.65f * 10 * 0.352778f},
        {"7", 10.0f, false, 0.55f * 10 * 0.352778f},
        {"a", 10.0f, false, 0.52f * 10 * 0.352778f},
        {"é", 10.0f, false, 0.52f * 10 * 0.352778f},  // one character, not two bytes
        {"a", 10.0f, true, 0.52f * 10 * 1.08f * 0.352778f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(estimate_text_width(c.text, c.size, c.bold), c.mm, 0.005f)
            << "text \"" << c.text << "\"";
    }
    EXPECT_NEAR(105.0f - estimate_text_width("SURAT ELEGIBILITAS PESERTA", 11.5f, true) / 2, 69.60f,
                0.005f);
    EXPECT_NEAR(164.0f - estimate_text_width("Pasien/Keluarga Pasien", 7.5f, false) / 2, 149.84f,
                0.005f);
}

TEST(SepText, PageTextsAreTranscodedToWinAnsi) {
    const TextCase cases[] = {
        {"ABC xyz 123", "ABC xyz 123"},
        {"Jos\u00E9", "Jos\xE9"},
        {"\u20AC 5 \u2013 \u201Cok\u201D", "\x80 5 \x96 \x93ok\x94"},
        {"\u0160koda \u017D", "\x8Akoda \x8E"},
        {"\u4E2D\u6587", "??"},       // not in the encoding
        {"a\tb\n", "a?b?"},           // control characters have no glyph
        {"\xC3(", "?("},              // malformed UTF-8
        {"\xF0\x9F\x98\x80!", "?!"},  // one character beyond the BMP
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_win_ansi(c.input), c.expected) << "text \"" << c.input << "\"";
    }
}

TEST(SepText, QuotedPathEscapesBackslashesQuotesAndControls) {
    const TextCase cases[] = {
        {"C:\\SEP\\a.pdf", "\"C:\\\\SEP\\\\a.pdf\""},
        {"PDF_SEP/2026/RAJAL/08 AGUSTUS/19/X.pdf", "\"PDF_SEP/2026/RAJAL/08 AGUSTUS/19/X.pdf\""},
        {"a\"b", "\"a\\\"b\""},
        {"a\nb\tc\x01", "\"a\\nb\\tc\\u{1}\""},
        {"caf\u00E9", "\"caf\u00E9\""},
        {"bad\xFF", "\"bad\\xFF\""},
    };
    for (const auto& c : cases) EXPECT_EQ(quoted_path(c.input), c.expected);
}

}  // namespace
}  // namespace kps::pdf
