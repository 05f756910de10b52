#include "printing/ticket_render.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kps::printing {
namespace {

// Bytes written the way printer manuals write them: "1B 61 01".
std::string hex(std::string_view spaced) {
    std::string bytes;
    std::istringstream in{std::string(spaced)};
    std::string pair;
    while (in >> pair) bytes.push_back(static_cast<char>(std::stoi(pair, nullptr, 16)));
    return bytes;
}

TicketPrintData sep_ticket() {
    TicketPrintData t;
    t.nama_rs = "RSUD Sulvaki";
    t.alamat_rs = "Jl. Merdeka No. 1, Kota Sulvaki";
    t.no_rawat = "2026/03/04/000123";
    t.no_reg = "A-007";
    t.tgl_registrasi = "2026-03-04";
    t.jam_reg = "09:05:07";
    t.no_rkm_medis = "000456";
    t.nm_pasien = "SITI AMINAH";
    t.tgl_lahir = "1990-01-02";
    t.jk = "P";
    t.umur = "36 Th 2 Bl 2 Hr";
    t.poli = "PENYAKIT DALAM";
    t.dokter = "dr. Budi Santoso, Sp.PD";
    t.penjab = "BPJS Kesehatan";
    t.no_sep = "0301R0010326V000123";
    t.no_rujukan = "030107010326Y000045";
    t.diagnosa = "I10 - Essential (primary) hypertension";
    return t;
}

TicketPrintData self_pay_ticket() {
    TicketPrintData t = sep_ticket();
    t.alamat_rs = "";
    t.no_reg = "12";
    t.penjab = "UMUM";
    t.tgl_lahir = t.jk = t.umur = t.no_sep = t.no_rujukan = t.diagnosa = std::nullopt;
    return t;
}

TEST(EscposTicket, SepTicketGolden) {
    const std::string expected =
        hex("1B 40 1B 61 01 1B 45 01") + "RSUD Sulvaki\n" + hex("1B 45 00") +
        "Jl. Merdeka No. 1, Kota Sulvaki\n"
        "================================\n" +
        hex("1B 45 01") + "BUKTI REGISTRASI & SEP BPJS\n" + hex("1B 45 00") +
        "NOMOR ANTRIAN POLI\n" + hex("1D 21 11 1B 45 01") + "A-007\n" + hex("1D 21 00 1B 45 00") +
        hex("1B 45 01") + "PENYAKIT DALAM\n" + hex("1B 45 00") +
        "--------------------------------\n" + hex("1B 61 00") +
        "No. Rawat       : 2026/03/04/000123\n"
        "Waktu Cetak     : 2026-03-04 09:05:07\n"
        "No. Rekam Medis : 000456\n"
        "Nama Pasien     : SITI AMINAH\n"
        "Tanggal Lahir   : 1990-01-02\n"
        "Jenis Kelamin   : Perempuan\n"
        "Umur            : 36 Th 2 Bl 2 Hr\n"
        "Ruang           : PENYAKIT DALAM\n"
        "Dokter          : dr. Budi Santoso, Sp.PD\n"
        "Jns Bayar       : BPJS Kesehatan\n"
        "--------------------------------\n" +
        hex("1B 45 01") + "No. SEP         : 0301R0010326V000123\n" + hex("1B 45 00") +
        "No. Rujukan     : 030107010326Y000045\n"
        "--------------------------------\n" +
        hex("1B 61 01") + hex("1D 28 6B 04 00 31 41 32 00") + hex("1D 28 6B 03 00 31 43 05") +
        hex("1D 28 6B 03 00 31 45 31") + hex("1D 28 6B 14 00 31 50 30") + "2026/03/04/000123" +
        hex("1D 28 6B 03 00 31 51 30") +
        "\n"
        "2026/03/04/000123\n\n"
        "Harap menunggu di ruang tunggu poliklinik tujuan.\n"
        "Terima kasih atas kunjungan Anda.\n"
        "\n\n\n\n" +
        hex("1D 56 00");
    EXPECT_EQ(build_escpos_ticket(sep_ticket()), expected);
}

TEST(EscposTicket, SelfPayTicketGoldenWithoutAddressOrOptionalLines) {
    const std::string expected =
        hex("1B 40 1B 61 01 1B 45 01") + "RSUD Sulvaki\n" + hex("1B 45 00") +
        "================================\n" + hex("1B 45 01") + "BUKTI REGISTRASI RAWAT JALAN\n" +
        hex("1B 45 00") + "NOMOR ANTRIAN POLI\n" + hex("1D 21 11 1B 45 01") + "12\n" +
        hex("1D 21 00 1B 45 00") + hex("1B 45 01") + "PENYAKIT DALAM\n" + hex("1B 45 00") +
        "--------------------------------\n" + hex("1B 61 00") +
        "No. Rawat       : 2026/03/04/000123\n"
        "Waktu Cetak     : 2026-03-04 09:05:07\n"
        "No. Rekam Medis : 000456\n"
        "Nama Pasien     : SITI AMINAH\n"
        "Ruang           : PENYAKIT DALAM\n"
        "Dokter          : dr. Budi Santoso, Sp.PD\n"
        "Jns Bayar       : UMUM\n"
        "--------------------------------\n" +
        hex("1B 61 01 1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 05") +
        hex("1D 28 6B 03 00 31 45 31 1D 28 6B 14 00 31 50 30") + "2026/03/04/000123" +
        hex("1D 28 6B 03 00 31 51 30") +
        "\n2026/03/04/000123\n\n"
        "Harap menunggu di ruang tunggu poliklinik tujuan.\n"
        "Terima kasih atas kunjungan Anda.\n\n\n\n\n" +
        hex("1D 56 00");
    EXPECT_EQ(build_escpos_ticket(self_pay_ticket()), expected);
}

TEST(TicketPreview, SepTicketGolden) {
    EXPECT_EQ(render_ticket_text(sep_ticket()),
              "================================\n"
              "     RSUD Sulvaki\n"
              "  Jl. Merdeka No. 1, Kota Sulvaki\n"
              "================================\n"
              "   BUKTI REGISTRASI & SEP BPJS\n"
              "\n"
              "       NOMOR ANTRIAN POLI\n"
              "             A-007\n"
              "            PENYAKIT DALAM\n"
              "\n"
              "--------------------------------\n"
              "No. Rawat       : 2026/03/04/000123\n"
              "Waktu Cetak     : 2026-03-04 09:05:07\n"
              "No. Rekam Medis : 000456\n"
              "Nama Pasien     : SITI AMINAH\n"
              "Tanggal Lahir   : 1990-01-02\n"
              "Jenis Kelamin   : Perempuan\n"
              "Umur            : 36 Th 2 Bl 2 Hr\n"
              "Ruang           : PENYAKIT DALAM\n"
              "Dokter          : dr. Budi Santoso, Sp.PD\n"
              "Jenis Bayar     : BPJS Kesehatan\n"
              "--------------------------------\n"
              "No. SEP BPJS    : 0301R0010326V000123\n"
              "No. Rujukan     : 030107010326Y000045\n"
              "--------------------------------\n"
              "      [QR: 2026/03/04/000123]\n"
              "        2026/03/04/000123\n"
              "\n"
              "Harap menunggu di ruang tunggu poliklinik tujuan.\n"
              "Terima kasih atas kunjungan Anda.\n"
              "\n"
              "\n");
}

TEST(TicketPreview, SelfPayTicketGoldenKeepsTheBlankAddressLine) {
    EXPECT_EQ(render_ticket_text(self_pay_ticket()),
              "================================\n"
              "     RSUD Sulvaki\n"
              "  \n"
              "================================\n"
              "   BUKTI REGISTRASI RAWAT JALAN\n"
              "\n"
              "       NOMOR ANTRIAN POLI\n"
              "             12\n"
              "            PENYAKIT DALAM\n"
              "\n"
              "--------------------------------\n"
              "No. Rawat       : 2026/03/04/000123\n"
              "Waktu Cetak     : 2026-03-04 09:05:07\n"
              "No. Rekam Medis : 000456\n"
              "Nama Pasien     : SITI AMINAH\n"
              "Ruang           : PENYAKIT DALAM\n"
              "Dokter          : dr. Budi Santoso, Sp.PD\n"
              "Jenis Bayar     : UMUM\n"
              "--------------------------------\n"
              "      [QR: 2026/03/04/000123]\n"
              "        2026/03/04/000123\n"
              "\n"
              "Harap menunggu di ruang tunggu poliklinik tujuan.\n"
              "Terima kasih atas kunjungan Anda.\n"
              "\n"
              "\n");
}

bool contains(const std::string& haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

// Conditions of the optional lines, checked in both renderings.
TEST(TicketRenderers, OptionalLinesFollowPresenceAndEmptiness) {
    struct Case {
        std::string name;
        TicketPrintData ticket;
        std::vector<std::string> in_both;
        std::vector<std::string> in_neither;
    };
    auto sep = [](std::optional<std::string> no_sep, std::optional<std::string> rujukan) {
        TicketPrintData t = sep_ticket();
        t.no_sep = std::move(no_sep);
        t.no_rujukan = std::move(rujukan);
        return t;
    };
    auto with_jk = [](std::optional<std::string> jk) {
        TicketPrintData t = sep_ticket();
        t.jk = std::move(jk);
        return t;
    };
    TicketPrintData blank_birth = self_pay_ticket();
    blank_birth.tgl_lahir = " ";
    const std::vector<Case> cases = {
        {"empty SEP: SEP title, no SEP lines, no referral line",
         sep("", "030107"),
         {"BUKTI REGISTRASI & SEP BPJS\n"},
         {"No. SEP", "No. Rujukan", "RAWAT JALAN"}},
        {"SEP without referral", sep("0301R001", std::nullopt), {": 0301R001\n"}, {"No. Rujukan"}},
        {"SEP with empty referral", sep("0301R001", ""), {"No. Rujukan     : \n"}, {}},
        {"jk P", with_jk("P"), {"Jenis Kelamin   : Perempuan\n"}, {}},
        {"jk Wanita", with_jk("Wanita"), {"Jenis Kelamin   : Perempuan\n"}, {}},
        {"jk Pria", with_jk("Pria"), {"Jenis Kelamin   : Laki-laki\n"}, {}},
        {"jk Laki-Laki", with_jk("Laki-Laki"), {"Jenis Kelamin   : Laki-laki\n"}, {}},
        {"jk lower case kept", with_jk("laki-laki"), {"Jenis Kelamin   : laki-laki\n"}, {}},
        {"jk with a leading space kept", with_jk(" L"), {"Jenis Kelamin   :  L\n"}, {}},
        {"jk empty", with_jk(""), {}, {"Jenis Kelamin"}},
        {"jk absent", with_jk(std::nullopt), {}, {"Jenis Kelamin"}},
        {"birth date of one space", blank_birth, {"Tanggal Lahir   :  \n"}, {"Umur"}},
    };
    for (const auto& c : cases) {
        const std::string stream = build_escpos_ticket(c.ticket);
        const std::string preview = render_ticket_text(c.ticket);
        for (const auto& s : c.in_both) {
            EXPECT_TRUE(contains(stream, s)) << c.name << ": stream lacks " << s;
            EXPECT_TRUE(contains(preview, s)) << c.name << ": preview lacks " << s;
        }
        for (const auto& s : c.in_neither) {
            EXPECT_FALSE(contains(stream, s)) << c.name << ": stream has " << s;
            EXPECT_FALSE(contains(preview, s)) << c.name << ": preview has " << s;
        }
    }
}

TEST(TicketRenderers, LongAndNonAsciiValuesAreWrittenWholeAsUtf8) {
    TicketPrintData t = sep_ticket();
    t.nm_pasien = "MUHAMMAD ABDURRAHMAN SAL\xc3\x89H BIN ABDULLAH";  // 40 characters, one É
    const std::string line = "Nama Pasien     : " + t.nm_pasien + "\n";
    EXPECT_TRUE(contains(build_escpos_ticket(t), line));
    EXPECT_TRUE(contains(render_ticket_text(t), line));
    EXPECT_FALSE(contains(build_escpos_ticket(t), "I10"));
}

// Text from a record never reaches the printer as a command: ESC, GS, DLE, CR, LF and other
// control bytes inside values are printed as spaces, so the stream keeps its structure.
TEST(TicketRenderers, ControlBytesInValuesBecomeSpaces) {
    TicketPrintData t = self_pay_ticket();
    t.nm_pasien = std::string("ANI") + hex("1D 56 00") + "X" + hex("1B 40") + "\r\nY" + hex("7F");
    t.no_rawat = std::string("R1") + hex("10 04 01");
    const std::string stream = build_escpos_ticket(t);
    EXPECT_TRUE(contains(stream, "Nama Pasien     : ANI V X @  Y \n"));
    EXPECT_TRUE(contains(stream, hex("1D 28 6B 08 00 31 50 30") + "R1   "));
    EXPECT_EQ(stream.find(hex("1D 56")), stream.size() - 3) << "only the final cut remains";
    EXPECT_EQ(stream.find(hex("1B 40"), 1), std::string::npos);
    EXPECT_TRUE(contains(render_ticket_text(t), "Nama Pasien     : ANI V X @  Y \n"));
}

}  // namespace
}  // namespace kps::printing
