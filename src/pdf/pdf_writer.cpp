#include "pdf/pdf_writer.h"

#include <fmt/format.h>
#include <zlib.h>

#include <vector>

#include "pdf/win_ansi.h"

namespace kps::pdf {
namespace {

// Fixed with four decimals, without trailing zeros: 0.0001 pt is far below a printer's dot.
void append_number(std::string& out, float value) {
    char buffer[32];
    const auto end = fmt::format_to_n(buffer, sizeof buffer, "{:.4f}", value).out;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    while (text.back() == '0') text.remove_suffix(1);
    if (text.back() == '.') text.remove_suffix(1);
    if (text == "-0") text = "0";
    out.append(text);
}

void append_numbers(std::string& out, std::initializer_list<float> values) {
    for (const float v : values) {
        append_number(out, v);
        out.push_back(' ');
    }
}

void append_literal_string(std::string& out, std::string_view bytes) {
    out.push_back('(');
    for (const char c : bytes) {
        if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back(')');
}

std::string_view font_resource(PdfFont font) {
    switch (font) {
        case PdfFont::helvetica:
            return "/F1";
        case PdfFont::helvetica_bold:
            return "/F2";
        case PdfFont::helvetica_oblique:
            return "/F3";
    }
    return "/F1";
}

std::expected<std::string, std::string> deflate(std::string_view data, int level) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(data.data()),
                             static_cast<uLong>(data.size()), level);
    if (rc != Z_OK) return std::unexpected(std::string(zError(rc)));
    out.resize(size);
    return out;
}

// Objects are numbered from 1 in the order they are added; the cross-reference table is
// built from the offsets recorded here.
class ObjectWriter {
  public:
    ObjectWriter() { out_ = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n"; }

    void object(std::string_view body) {
        begin();
        out_.append(body);
        out_.append("\nendobj\n");
    }

    void stream(std::string_view dictionary, std::string_view compressed) {
        begin();
        out_.append("<< ");
        out_.append(dictionary);
        fmt::format_to(std::back_inserter(out_), " /Filter /FlateDecode /Length {} >>\nstream\n",
                       compressed.size());
        out_.append(compressed);
        out_.append("\nendstream\nendobj\n");
    }

    std::string finish(int root, int info) {
        const std::size_t xref = out_.size();
        fmt::format_to(std::back_inserter(out_), "xref\n0 {}\n0000000000 65535 f \n",
                       offsets_.size() + 1);
        for (const std::size_t offset : offsets_) {
            fmt::format_to(std::back_inserter(out_), "{:010} 00000 n \n", offset);
        }
        fmt::format_to(std::back_inserter(out_),
                       "trailer\n<< /Size {} /Root {} 0 R /Info {} 0 R >>\nstartxref\n{}\n%%EOF\n",
                       offsets_.size() + 1, root, info, xref);
        return std::move(out_);
    }

  private:
    void begin() {
        offsets_.push_back(out_.size());
        fmt::format_to(std::back_inserter(out_), "{} 0 obj\n", offsets_.size());
    }

    std::string out_;
    std::vector<std::size_t> offsets_;
};

}  // namespace

void PdfLayer::set_fill_rgb(float r, float g, float b) {
    append_numbers(operations_, {r, g, b});
    operations_.append("rg\n");
}

void PdfLayer::set_stroke_rgb(float r, float g, float b) {
    append_numbers(operations_, {r, g, b});
    operations_.append("RG\n");
}

void PdfLayer::fill_rect(float x, float y, float width, float height) {
    append_numbers(operations_, {x, y});
    operations_.append("m ");
    append_numbers(operations_, {x + width, y});
    operations_.append("l ");
    append_numbers(operations_, {x + width, y + height});
    operations_.append("l ");
    append_numbers(operations_, {x, y + height});
    operations_.append("l h f\n");
}

void PdfLayer::text(PdfFont font, float size, float x, float y, std::string_view utf8) {
    operations_.append("BT ");
    operations_.append(font_resource(font));
    operations_.push_back(' ');
    append_numbers(operations_, {size});
    operations_.append("Tf ");
    append_numbers(operations_, {x, y});
    operations_.append("Td ");
    append_literal_string(operations_, to_win_ansi(utf8));
    operations_.append(" Tj ET\n");
}

void PdfLayer::image(float x, float y, float width, float height) {
    operations_.append("q ");
    append_numbers(operations_, {width, 0, 0, height, x, y});
    operations_.append("cm /Im1 Do Q\n");
}

std::expected<std::string, std::string> render_pdf(const PdfDocument& document) {
    const std::string content = "/OC /L1 BDC\n" + document.layer.operations() + "EMC\n";
    const auto content_z = deflate(content, Z_DEFAULT_COMPRESSION);
    if (!content_z) return std::unexpected(content_z.error());
    std::optional<std::string> image_z;
    if (document.image) {
        const auto& pixels = document.image->pixels;
        auto packed =
            deflate(std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size()),
                    Z_BEST_SPEED);
        if (!packed) return std::unexpected(packed.error());
        image_z = std::move(*packed);
    }

    std::string title;
    append_literal_string(title, document.title);
    std::string layer_name;
    append_literal_string(layer_name, document.layer_name);
    std::string media_box;
    append_numbers(media_box, {0, 0, document.width, document.height});

    ObjectWriter pdf;
    pdf.object(
        "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [7 0 R] /D << /Order "
        "[7 0 R] /ON [7 0 R] >> >> >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(
        fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [{}] /Resources << /Font << "
                    "/F1 4 0 R /F2 5 0 R /F3 6 0 R >>{} /Properties << /L1 7 0 R >> >> "
                    "/Contents 8 0 R >>",
                    std::string_view(media_box).substr(0, media_box.size() - 1),
                    image_z ? " /XObject << /Im1 10 0 R >>" : ""));
    for (const std::string_view name : {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique"}) {
        pdf.object(fmt::format(
            "<< /Type /Font /Subtype /Type1 /BaseFont /{} /Encoding /WinAnsiEncoding >>", name));
    }
    pdf.object(fmt::format("<< /Type /OCG /Name {} >>", layer_name));
    pdf.stream("", *content_z);
    pdf.object(fmt::format("<< /Title {} /Producer (KPS) >>", title));
    if (image_z) {
        pdf.stream(fmt::format("/Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace "
                               "/DeviceRGB /BitsPerComponent 8",
                               document.image->width, document.image->height),
                   *image_z);
    }
    return pdf.finish(1, 9);
}

}  // namespace kps::pdf
