// The toolkit's own images: caption sprite, check box, message box frame and icons, menu and
// drop-down arrows.
#include <algorithm>
#include <functional>
#include <string>

#include "canvas.h"
#include "pictures.h"

namespace assets {

// ---- caption sprite: cells at y 2, height 19; close cells 39 wide, the others 28 ----
namespace {

using Glyph = std::function<void(cairo_t*, double cx, double cy)>;

// Strokes and clears the current path with the source already set. The round caps and joins stay
// on the context afterwards.
void strokeGlyph(cairo_t* cr) {
    cairo_set_line_width(cr, 1.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Draws one cell whose left edge is x. State 0 has no plate, 1 a light one and 2 a dark one, with
// close switching both to reds. The glyph callback only traces a path around the centre it is
// given, which lets it be stroked twice in different colours.
void captionCell(cairo_t* cr, double x, double w, int state, bool close, const Glyph& glyph) {
    const double y = 2, h = 19;
    if (state == 1) {
        if (close) rgba(cr, 232, 17, 35, 225);
        else rgba(cr, 255, 255, 255, 60);
        // The half-pixel inset keeps the plate inside its cell: for x 40 and w 39 it spans 40.5 to
        // 78.5.
        roundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 3);
        cairo_fill(cr);
    } else if (state == 2) {
        if (close) rgba(cr, 170, 10, 25, 235);
        else rgba(cr, 0, 0, 0, 70);
        roundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 3);
        cairo_fill(cr);
    }
    double cx = x + w / 2, cy = y + h / 2;
    // a soft dark halo keeps the white glyph readable on light backgrounds
    cairo_save(cr);
    // Shifts the halo slightly down, so it shows more below the glyph than above. The shift has to
    // be set before the glyph is traced, since path points are transformed as they are added.
    cairo_translate(cr, 0, 0.6);
    glyph(cr, cx, cy);
    rgba(cr, 0, 0, 0, 70);
    cairo_set_line_width(cr, 2.6);
    cairo_stroke_preserve(cr);
    // The path is not part of what cairo_restore brings back. Left in place, this shifted copy
    // would be stroked in white along with the second tracing.
    cairo_new_path(cr);
    cairo_restore(cr);
    glyph(cr, cx, cy);
    rgba(cr, 255, 255, 255, state == 0 ? 225 : 255);
    strokeGlyph(cr);
}

}  // namespace

// Lays out eight glyphs, each in the three states that captionCell knows, from left to right. The
// glyph lambdas take a centre and use offsets of about 5 at most, so one shape fits both cell
// widths.
void makeCaptionSprite(const std::string& folder) {
    Canvas c(729, 23);
    Glyph closeGlyph = [](cairo_t* cr, double cx, double cy) {
        cairo_move_to(cr, cx - 4, cy - 4);
        cairo_line_to(cr, cx + 4, cy + 4);
        cairo_move_to(cr, cx + 4, cy - 4);
        cairo_line_to(cr, cx - 4, cy + 4);
    };
    Glyph maximizeGlyph = [](cairo_t* cr, double cx, double cy) { cairo_rectangle(cr, cx - 4.5, cy - 4, 9, 8); };
    // A full rectangle in front, then an open outline that shows only the parts of a second one
    // sticking out behind it.
    Glyph restoreGlyph = [](cairo_t* cr, double cx, double cy) {
        cairo_rectangle(cr, cx - 5, cy - 2, 7, 6);
        cairo_move_to(cr, cx - 2.5, cy - 2);
        cairo_line_to(cr, cx - 2.5, cy - 4.5);
        cairo_line_to(cr, cx + 4.5, cy - 4.5);
        cairo_line_to(cr, cx + 4.5, cy + 1.5);
        cairo_line_to(cr, cx + 2, cy + 1.5);
    };
    Glyph minimizeGlyph = [](cairo_t* cr, double cx, double cy) {
        cairo_move_to(cr, cx - 4.5, cy + 3);
        cairo_line_to(cr, cx + 4.5, cy + 3);
    };
    Glyph menuGlyph = [](cairo_t* cr, double cx, double cy) {
        // Three bars at cy - 3.5, cy and cy + 3.5.
        for (int i = -1; i <= 1; ++i) {
            cairo_move_to(cr, cx - 4.5, cy + 3.5 * i);
            cairo_line_to(cr, cx + 4.5, cy + 3.5 * i);
        }
    };
    Glyph pictureGlyph = [](cairo_t* cr, double cx, double cy) {
        cairo_rectangle(cr, cx - 5, cy - 4, 10, 8);
        cairo_move_to(cr, cx - 4.5, cy + 3);
        cairo_line_to(cr, cx - 1.5, cy - 0.5);
        cairo_line_to(cr, cx + 0.5, cy + 1.5);
        cairo_line_to(cr, cx + 2.5, cy - 1);
        cairo_line_to(cr, cx + 4.5, cy + 2);
    };
    Glyph mailGlyph = [](cairo_t* cr, double cx, double cy) {
        cairo_rectangle(cr, cx - 5, cy - 3.5, 10, 7);
        cairo_move_to(cr, cx - 5, cy - 3.5);
        cairo_line_to(cr, cx, cy + 0.5);
        cairo_line_to(cr, cx + 5, cy - 3.5);
    };
    Glyph dotGlyph = [](cairo_t* cr, double cx, double cy) {
        // Starts the ring on its own, so no line runs to it from an earlier point.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, 4, 0, 2 * kPi);
        cairo_move_to(cr, cx, cy - 1.5);
        cairo_line_to(cr, cx, cy + 1.5);
    };
    // Cells start at 0, 40 and 80, which leaves one transparent pixel after each 39-pixel cell.
    for (int s = 0; s < 3; ++s) captionCell(c.cr(), s * 40, 39, s, true, closeGlyph);
    struct Column {
        double x;
        Glyph glyph;
    };
    // A column takes three cells at a pitch of 29, or 87 pixels, so 120 is followed by 207. The
    // last cell starts at 642 + 58 = 700 and ends at 728, inside the 729-pixel sheet; a new column
    // needs a wider canvas.
    const Column columns[] = {{120, maximizeGlyph}, {207, restoreGlyph}, {294, minimizeGlyph}, {381, menuGlyph},
                              {468, pictureGlyph},  {555, mailGlyph},    {642, dotGlyph}};
    for (const Column& column : columns)
        for (int s = 0; s < 3; ++s) captionCell(c.cr(), column.x + s * 29, 28, s, false, column.glyph);
    c.savePng(folder + "/caption.png");
}

// ---- check box: four 17 x 17 cells: off, off hot, on, on hot ----
void makeCheckBox(const std::string& folder) {
    Canvas c(68, 17);
    cairo_t* cr = c.cr();
    for (int cell = 0; cell < 4; ++cell) {
        double x = cell * 17;
        // The cell number encodes both flags: 2 and 3 are on, 1 and 3 are hot.
        bool on = cell >= 2, hot = cell % 2 == 1;
        roundRect(cr, x + 1.5, 1.5, 14, 14, 3);
        if (on) rgba(cr, hot ? 30 : 0, hot ? 150 : 120, hot ? 255 : 215, 255);
        else rgba(cr, 255, 255, 255, hot ? 250 : 225);
        cairo_fill_preserve(cr);
        if (on) rgba(cr, 0, 80, 160, 255);
        else if (hot) rgba(cr, 0, 120, 215, 255);
        else rgba(cr, 90, 90, 90, 220);
        // Set again in each cell, because the tick of a checked cell leaves the width at 2.
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        if (on) {
            cairo_move_to(cr, x + 4.5, 8.5);
            cairo_line_to(cr, x + 7.5, 11.5);
            cairo_line_to(cr, x + 12.5, 5);
            rgba(cr, 255, 255, 255, 255);
            cairo_set_line_width(cr, 2);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        }
    }
    c.savePng(folder + "/checkbox.png");
}

// ---- message box frame: a 2 x 160 column of bands (caption strip, body, bottom bar) ----
void makeMessageBoxFrame(const std::string& folder) {
    // The colour changes only from row to row. The bands meet without gaps at rows 27, 28, 97 and
    // 129 and end at 160, so moving one boundary means changing both neighbours.
    Canvas c(2, 160);
    cairo_t* cr = c.cr();
    // the caption strip lets the window's colour through, so the white title and buttons show
    verticalBand(cr, 2, 0, 27, {1, 1, 1, 0.14}, {1, 1, 1, 0.04});
    rgba(cr, 255, 255, 255, 110);
    cairo_rectangle(cr, 0, 27, 2, 1);
    cairo_fill(cr);
    verticalBand(cr, 2, 28, 97, {1, 1, 1, 0.95}, {1, 1, 1, 0.88});
    rgba(cr, 255, 255, 255, 219);
    cairo_rectangle(cr, 0, 97, 2, 32);
    cairo_fill(cr);
    verticalBand(cr, 2, 129, 160, {0.93, 0.95, 0.97, 0.9}, {0.86, 0.89, 0.93, 0.92});
    // Painted after the bottom band because it darkens that band's own first row, 129.
    rgba(cr, 0, 0, 0, 30);  // a hairline above the button bar
    cairo_rectangle(cr, 0, 129, 2, 1);
    cairo_fill(cr);
    c.savePng(folder + "/msgbox_frame.png");
}

// ---- message box icons: five 40 x 40 cells: error, warning, question, information, done ----
namespace {

// Draws a round badge in the 40-pixel cell starting at x. Radius 16.5 plus half the outline
// reaches 17 from the centre, matching the gradient's run from 3 to 37. It leaves a dark
// translucent source behind, so callers set their own colour before drawing a symbol.
void badge(cairo_t* cr, double x, int r, int g, int b) {
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 3, 0, 37);
    // The top is the base colour lightened by 0.18 and capped at 1: red 214 becomes 0.84 + 0.18,
    // held at 1, while 48 becomes about 0.37.
    cairo_pattern_add_color_stop_rgba(fill, 0, std::min(1.0, r / 255.0 + 0.18), std::min(1.0, g / 255.0 + 0.18),
                                      std::min(1.0, b / 255.0 + 0.18), 1);
    cairo_pattern_add_color_stop_rgba(fill, 1, r / 255.0, g / 255.0, b / 255.0, 1);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + 20, 20, 16.5, 0, 2 * kPi);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    rgba(cr, 0, 0, 0, 60);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

}  // namespace

// Fills the sheet cell by cell. Symbols use sheet coordinates, so a cell's centre is its left edge
// plus 20: 20, 60, 100, 140 and 180.
void makeMessageBoxIcons(const std::string& folder) {
    Canvas c(200, 40);
    cairo_t* cr = c.cr();
    // error
    badge(cr, 0, 214, 48, 49);
    cairo_move_to(cr, 14, 14);
    cairo_line_to(cr, 26, 26);
    cairo_move_to(cr, 26, 14);
    cairo_line_to(cr, 14, 26);
    rgba(cr, 255, 255, 255, 255);
    cairo_set_line_width(cr, 3.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // warning: a rounded triangle
    cairo_move_to(cr, 60, 4.5);
    cairo_line_to(cr, 77, 35);
    cairo_line_to(cr, 43, 35);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    rgba(cr, 240, 170, 20, 255);
    // The outline rounds the corners and grows the triangle by 2 on each side: its base widens
    // from 43..77 to 41..79, still within the cell from 40 to 80.
    cairo_set_line_width(cr, 4);
    // Keeps the path so that the same opaque colour can fill the inside; the overlap with the
    // stroke does not show.
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    rgba(cr, 60, 40, 0, 255);
    // Sits below the cell's middle because a triangle's visual centre is lower: (4.5 + 35 + 35) /
    // 3 is about 24.8.
    centredText(cr, "!", 60, 25, 19);
    // question, information, done
    badge(cr, 80, 40, 120, 215);
    rgba(cr, 255, 255, 255, 255);
    centredText(cr, "?", 100, 20, 21);
    badge(cr, 120, 30, 140, 230);
    rgba(cr, 255, 255, 255, 255);
    centredText(cr, "i", 140, 20, 21);
    badge(cr, 160, 40, 170, 80);
    cairo_move_to(cr, 171, 20.5);
    cairo_line_to(cr, 177.5, 27);
    cairo_line_to(cr, 189, 14);
    rgba(cr, 255, 255, 255, 255);
    cairo_set_line_width(cr, 3.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    c.savePng(folder + "/msgbox_icons.png");
}

// ---- the drop-down arrow of a combo box and the sub-menu arrow ----
namespace {

// Strokes an open chevron from (1.5, 1.5) through the tip (x2, y2) to (x3, y3) on its own
// transparent canvas. Round ends reach 0.8 past the points, so these need at least that margin
// from the edges.
void arrow(const std::string& path, int w, int h, double x2, double y2, double x3, double y3) {
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    cairo_move_to(cr, 1.5, 1.5);
    cairo_line_to(cr, x2, y2);
    cairo_line_to(cr, x3, y3);
    rgba(cr, 40, 40, 40, 230);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    c.savePng(path);
}

}  // namespace

void makeArrows(const std::string& folder) {
    // The tip lies below both ends, so this one points down. The next swaps width with height and
    // x with y, which turns the same shape to the right.
    arrow(folder + "/dropdown.png", 11, 7, 5.5, 5.5, 9.5, 1.5);
    arrow(folder + "/menu_arrow.png", 7, 11, 5.5, 5.5, 1.5, 9.5);
}

}  // namespace assets
