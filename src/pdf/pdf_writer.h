// A compact PDF writer for exactly what the SEP page needs: one page with one named layer,
// the three standard Helvetica fonts (not embedded, WinAnsiEncoding), filled rectangles,
// texts and at most one RGB image, with every stream compressed. Coordinates are points
// from the page's lower-left corner.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "pdf/logo_image.h"

namespace kps::pdf {

enum class PdfFont { helvetica, helvetica_bold, helvetica_oblique };

// The drawing operations of the page's layer, in the order they are made.
class PdfLayer {
  public:
    void set_fill_rgb(float r, float g, float b);
    void set_stroke_rgb(float r, float g, float b);
    // One closed rectangular path, filled and not stroked.
    void fill_rect(float x, float y, float width, float height);
    // A single line of UTF-8 text starting on its baseline at (x, y); characters the font's
    // encoding lacks are drawn as '?'.
    void text(PdfFont font, float size, float x, float y, std::string_view utf8);
    // Places the document's image with its lower-left corner at (x, y).
    void image(float x, float y, float width, float height);

    const std::string& operations() const { return operations_; }

  private:
    std::string operations_;
};

struct PdfDocument {
    std::string title;       // ASCII
    std::string layer_name;  // ASCII
    float width = 0;
    float height = 0;
    std::optional<RgbImage> image;
    PdfLayer layer;
};

// The complete file, or the compressor's error text.
std::expected<std::string, std::string> render_pdf(const PdfDocument& document);

}  // namespace kps::pdf
