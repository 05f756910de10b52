#include "platform/kiosk_icon.h"

#include <gdk/gdk.h>

#include <numbers>

namespace kps::platform {
namespace {

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
    constexpr double quarter = std::numbers::pi / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -quarter, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, quarter);
    cairo_arc(cr, x + r, y + h - r, r, quarter, 2 * quarter);
    cairo_arc(cr, x + r, y + r, r, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

void fill_rgb(cairo_t* cr, unsigned rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                         (rgb & 0xff) / 255.0);
    cairo_fill(cr);
}

}  // namespace

GdkPixbuf* draw_kiosk_icon() {
    constexpr int size = 32;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, size / 64.0, size / 64.0);  // drawn on a 64-unit grid
    constexpr unsigned ink = 0x1e293b;
    rounded_rect(cr, 2, 2, 60, 60, 14);
    fill_rgb(cr, 0xfacc15);
    rounded_rect(cr, 34, 12, 20, 26, 3);  // terminal
    fill_rgb(cr, ink);
    rounded_rect(cr, 37, 15, 14, 14, 1.5);  // screen
    fill_rgb(cr, 0x38bdf8);
    cairo_rectangle(cr, 41, 38, 6, 16);  // stand
    fill_rgb(cr, ink);
    rounded_rect(cr, 34, 52, 20, 4, 2);  // foot
    fill_rgb(cr, ink);
    cairo_arc(cr, 20, 22, 6, 0, 2 * std::numbers::pi);  // head
    fill_rgb(cr, ink);
    cairo_move_to(cr, 11, 54);  // body
    cairo_line_to(cr, 11, 38);
    cairo_curve_to(cr, 11, 32, 15, 29, 20, 29);
    cairo_curve_to(cr, 25, 29, 29, 32, 29, 38);
    cairo_line_to(cr, 29, 54);
    cairo_close_path(cr);
    fill_rgb(cr, ink);
    cairo_move_to(cr, 26, 36);  // arm reaching for the screen
    cairo_line_to(cr, 35, 30);
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgb(cr, 0x1e / 255.0, 0x29 / 255.0, 0x3b / 255.0);
    cairo_stroke(cr);
    cairo_destroy(cr);
    GdkPixbuf* icon = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
    cairo_surface_destroy(surface);
    return icon;
}

}  // namespace kps::platform
