#include "printing/ticket_render.h"

#include <string_view>

namespace kps::printing {
namespace {

using namespace std::string_view_literals;

// Byte sequences hold NUL bytes: every constant is a sized view, never a C string.

constexpr std::string_view kInit = "\x1b\x40"sv;
constexpr std::string_view kCentre = "\x1b\x61\x01"sv;
constexpr std::string_view kLeft = "\x1b\x61\x00"sv;
constexpr std::string_view kBoldOn = "\x1b\x45\x01"sv;
constexpr std::string_view kBoldOff = "\x1b\x45\x00"sv;
constexpr std::string_view kDoubleSize = "\x1d\x21\x11"sv;
constexpr std::string_view kNormalSize = "\x1d\x21\x00"sv;
constexpr std::string_view kFullCut = "\x1d\x56\x00"sv;

// QR code functions (GS ( k): model 2, module size 5 dots, error correction level M; the
// store command's length is built per ticket, then the print command.
constexpr std::string_view kQrModel = "\x1d\x28\x6b\x04\x00\x31\x41\x32\x00"sv;
constexpr std::string_view kQrModuleSize = "\x1d\x28\x6b\x03\x00\x31\x43\x05"sv;
constexpr std::string_view kQrErrorLevel = "\x1d\x28\x6b\x03\x00\x31\x45\x31"sv;
constexpr std::string_view kQrPrint = "\x1d\x28\x6b\x03\x00\x31\x51\x30"sv;

constexpr std::string_view kDoubleRule = "================================\n"sv;
constexpr std::string_view kSingleRule = "--------------------------------\n"sv;

constexpr std::string_view kTitleSep = "BUKTI REGISTRASI & SEP BPJS"sv;
constexpr std::string_view kTitlePlain = "BUKTI REGISTRASI RAWAT JALAN"sv;
constexpr std::string_view kFooterWait = "Harap menunggu di ruang tunggu poliklinik tujuan."sv;
constexpr std::string_view kFooterThanks = "Terima kasih atas kunjungan Anda."sv;

// Builds the output in one buffer; every field value passes through printable_text.
class Out {
  public:
    Out() { buffer_.reserve(1024); }

    Out& raw(std::string_view bytes) {
        buffer_ += bytes;
        return *this;
    }
    Out& field(std::string_view value) {
        buffer_ += printable_text(value);
        return *this;
    }
    Out& lf() { return raw("\n"); }
    Out& spaces(size_t count) {
        buffer_.append(count, ' ');
        return *this;
    }
    // "Label" padded to 16 columns, ": ", the value, LF.
    Out& label_line(std::string_view label, std::string_view value) {
        raw(label).spaces(label.size() < 16 ? 16 - label.size() : 0).raw(": ");
        return field(value).lf();
    }

    std::string take() { return std::move(buffer_); }

  private:
    std::string buffer_;
};

bool present_not_empty(const std::optional<std::string>& value) {
    return value.has_value() && !value->empty();
}

std::string_view title(const TicketPrintData& ticket) {
    return ticket.no_sep.has_value() ? kTitleSep : kTitlePlain;
}

// The sex as printed: the usual spellings become one word, anything else stays unchanged.
std::string_view sex_text(std::string_view jk) {
    if (jk == "L" || jk == "Pria" || jk == "Laki-laki" || jk == "Laki-Laki") return "Laki-laki";
    if (jk == "P" || jk == "Wanita" || jk == "Perempuan") return "Perempuan";
    return jk;
}

// The label lines shared by both renderings; only the payer's label differs.
void patient_lines(Out& out, const TicketPrintData& t, std::string_view payer_label) {
    out.label_line("No. Rawat", t.no_rawat);
    out.label_line("Waktu Cetak", t.tgl_registrasi + " " + t.jam_reg);
    out.label_line("No. Rekam Medis", t.no_rkm_medis);
    out.label_line("Nama Pasien", t.nm_pasien);
    if (present_not_empty(t.tgl_lahir)) out.label_line("Tanggal Lahir", *t.tgl_lahir);
    if (present_not_empty(t.jk)) out.label_line("Jenis Kelamin", sex_text(*t.jk));
    if (present_not_empty(t.umur)) out.label_line("Umur", *t.umur);
    out.label_line("Ruang", t.poli);
    out.label_line("Dokter", t.dokter);
    out.label_line(payer_label, t.penjab);
}

// GS ( k with function 80: store the QR data; the two length bytes count the data plus 3.
void qr_store(Out& out, std::string_view data) {
    const size_t length = data.size() + 3;
    const char header[] = {'\x1d',
                           '\x28',
                           '\x6b',
                           static_cast<char>(length & 0xff),
                           static_cast<char>((length >> 8) & 0xff),
                           '\x31',
                           '\x50',
                           '\x30'};
    out.raw(std::string_view(header, sizeof header)).raw(data);
}

}  // namespace

std::string printable_text(std::string_view value) {
    std::string text(value);
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) c = ' ';
    }
    return text;
}

std::string build_escpos_ticket(const TicketPrintData& t) {
    Out out;
    out.raw(kInit).raw(kCentre);
    out.raw(kBoldOn).field(t.nama_rs).lf().raw(kBoldOff);
    if (!t.alamat_rs.empty()) out.field(t.alamat_rs).lf();
    out.raw(kDoubleRule);
    out.raw(kBoldOn).raw(title(t)).lf().raw(kBoldOff);
    out.raw("NOMOR ANTRIAN POLI").lf();
    out.raw(kDoubleSize).raw(kBoldOn).field(t.no_reg).lf().raw(kNormalSize).raw(kBoldOff);
    out.raw(kBoldOn).field(t.poli).lf().raw(kBoldOff);
    out.raw(kSingleRule);
    out.raw(kLeft);
    patient_lines(out, t, "Jns Bayar");
    if (present_not_empty(t.no_sep)) {
        out.raw(kSingleRule);
        out.raw(kBoldOn).label_line("No. SEP", *t.no_sep).raw(kBoldOff);
        if (t.no_rujukan) out.label_line("No. Rujukan", *t.no_rujukan);
    }
    out.raw(kSingleRule);
    out.raw(kCentre);
    out.raw(kQrModel).raw(kQrModuleSize).raw(kQrErrorLevel);
    qr_store(out, printable_text(t.no_rawat));
    out.raw(kQrPrint);
    out.lf();
    out.field(t.no_rawat).lf().lf();
    out.raw(kFooterWait).lf();
    out.raw(kFooterThanks).lf();
    out.lf().lf().lf().lf();
    out.raw(kFullCut);
    return out.take();
}

std::string render_ticket_text(const TicketPrintData& t) {
    Out out;
    out.raw(kDoubleRule);
    out.spaces(5).field(t.nama_rs).lf();
    out.spaces(2).field(t.alamat_rs).lf();
    out.raw(kDoubleRule);
    out.spaces(3).raw(title(t)).lf().lf();
    out.spaces(7).raw("NOMOR ANTRIAN POLI").lf();
    out.spaces(13).field(t.no_reg).lf();
    out.spaces(12).field(t.poli).lf().lf();
    out.raw(kSingleRule);
    patient_lines(out, t, "Jenis Bayar");
    if (present_not_empty(t.no_sep)) {
        out.raw(kSingleRule);
        out.label_line("No. SEP BPJS", *t.no_sep);
        if (t.no_rujukan) out.label_line("No. Rujukan", *t.no_rujukan);
    }
    out.raw(kSingleRule);
    out.spaces(6).raw("[QR: ").field(t.no_rawat).raw("]").lf();
    out.spaces(8).field(t.no_rawat).lf().lf();
    out.raw(kFooterWait).lf();
    out.raw(kFooterThanks).lf().lf().lf();
    return out.take();
}

}  // namespace kps::printing
