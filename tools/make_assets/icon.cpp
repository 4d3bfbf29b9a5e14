// The program's icon: a rounded blue-to-violet tile with a "K" and a sparkle, drawn on a 48-pixel
// grid and scaled to every size the desktop asks for.
#include <string>

#include "canvas.h"
#include "pictures.h"

namespace assets {

void drawIcon(cairo_t* cr, double size) {
    cairo_save(cr);
    cairo_scale(cr, size / 48, size / 48);
    cairo_pattern_t* tile = cairo_pattern_create_linear(0, 0, 48, 48);
    cairo_pattern_add_color_stop_rgba(tile, 0, kIconBlue.r, kIconBlue.g, kIconBlue.b, 1);
    cairo_pattern_add_color_stop_rgba(tile, 1, kIconViolet.r, kIconViolet.g, kIconViolet.b, 1);
    roundRect(cr, 2, 2, 44, 44, 10);
    cairo_set_source(cr, tile);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(tile);
    rgba(cr, 0, 0, 0, 60);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // a "K" drawn as two strokes
    rgba(cr, 255, 255, 255, 250);
    cairo_set_line_width(cr, 5.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 16, 12);
    cairo_line_to(cr, 16, 36);
    cairo_move_to(cr, 33, 12);
    cairo_line_to(cr, 19, 25);
    cairo_line_to(cr, 33, 36);
    cairo_stroke(cr);
    // sparkle
    cairo_move_to(cr, 38, 6);
    cairo_curve_to(cr, 38, 10, 39, 11, 43, 11);
    cairo_curve_to(cr, 39, 11, 38, 12, 38, 16);
    cairo_curve_to(cr, 38, 12, 37, 11, 33, 11);
    cairo_curve_to(cr, 37, 11, 38, 10, 38, 6);
    rgba(cr, 255, 240, 160, 255);
    cairo_fill(cr);
    cairo_restore(cr);
}

void makeIcons(const std::string& folder) {
    {
        Canvas c(48, 48);
        drawIcon(c.cr(), 48);
        c.savePng(folder + "/icon.png");
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        Canvas c(size, size);
        drawIcon(c.cr(), size);
        c.savePng(folder + "/hicolor/" + std::to_string(size) + ".png");
    }
}

}  // namespace assets
