// The main window's background, the preview frame's default picture and the hero placeholder. They
// share one night-blue scene so that the window's white glowing texts read well on all of them.
#include <string>

#include "canvas.h"
#include "pictures.h"

namespace assets {

namespace {

constexpr Colour kNightTop{0.047, 0.086, 0.196};     // deep navy
constexpr Colour kNightBottom{0.102, 0.063, 0.208};  // deep indigo

// The shared scene on a w x h canvas: a diagonal night gradient, two calm glows in the icon's
// colours, a few soft light ribbons and faint sparkles, and a vignette that darkens the edges.
void drawScene(cairo_t* cr, double w, double h) {
    cairo_pattern_t* night = cairo_pattern_create_linear(0, 0, w * 0.6, h);
    cairo_pattern_add_color_stop_rgba(night, 0, kNightTop.r, kNightTop.g, kNightTop.b, 1);
    cairo_pattern_add_color_stop_rgba(night, 1, kNightBottom.r, kNightBottom.g, kNightBottom.b, 1);
    cairo_set_source(cr, night);
    cairo_paint(cr);
    cairo_pattern_destroy(night);

    const double unit = w / 800;  // the design is laid out on the window's 800 x 500
    softGlow(cr, w * 0.78, h * 0.22, 420 * unit, {kIconBlue.r, kIconBlue.g, kIconBlue.b, 0.30});
    softGlow(cr, w * 0.22, h * 0.95, 380 * unit, {kIconViolet.r, kIconViolet.g, kIconViolet.b, 0.30});
    softGlow(cr, w * 0.50, h * 0.55, 260 * unit, {0.30, 0.35, 0.90, 0.10});

    // light ribbons sweeping from the lower left to the upper right
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 4; ++i) {
        const double lift = i * 38 * unit;
        cairo_move_to(cr, -40 * unit, h * 0.86 - lift);
        cairo_curve_to(cr, w * 0.30, h * 0.98 - lift, w * 0.55, h * 0.30 - lift, w + 40 * unit, h * 0.42 - lift);
        cairo_set_source_rgba(cr, 0.55, 0.70, 1.0, 0.05 + 0.015 * i);
        cairo_set_line_width(cr, (14 - 3 * i) * unit);
        cairo_stroke(cr);
    }

    struct Star {
        double x, y, size, alpha;
    };
    const Star stars[] = {{0.62, 0.10, 5, 0.35}, {0.90, 0.50, 4, 0.25}, {0.70, 0.72, 3, 0.22},
                          {0.40, 0.16, 3, 0.22}, {0.95, 0.12, 3, 0.30}, {0.50, 0.80, 4, 0.18}};
    for (const Star& star : stars) {
        cairo_set_source_rgba(cr, 1, 0.95, 0.80, star.alpha);
        sparkle(cr, w * star.x, h * star.y, star.size * unit);
    }

    cairo_pattern_t* vignette =
        cairo_pattern_create_radial(w / 2, h / 2, h * 0.35, w / 2, h / 2, w * 0.62);
    cairo_pattern_add_color_stop_rgba(vignette, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(vignette, 1, 0, 0, 0, 0.45);
    cairo_set_source(cr, vignette);
    cairo_paint(cr);
    cairo_pattern_destroy(vignette);
}

}  // namespace

void makeBackground(const std::string& folder) {
    constexpr double w = 800, h = 500;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    drawScene(cr, w, h);
    // a slightly darker caption strip and a hairline under it
    verticalBand(cr, w, 0, 34, {0, 0, 0, 0.28}, {0, 0, 0, 0.10});
    rgba(cr, 255, 255, 255, 22);
    cairo_rectangle(cr, 0, 34, w, 1);
    cairo_fill(cr);
    // the tab column: a quiet panel with a light edge at its right
    cairo_pattern_t* panel = cairo_pattern_create_linear(0, 0, 160, 0);
    cairo_pattern_add_color_stop_rgba(panel, 0, 0, 0, 0, 0.30);
    cairo_pattern_add_color_stop_rgba(panel, 1, 0, 0, 0, 0.12);
    cairo_set_source(cr, panel);
    cairo_rectangle(cr, 0, 35, 160, 389);
    cairo_fill(cr);
    cairo_pattern_destroy(panel);
    cairo_pattern_t* edge = cairo_pattern_create_linear(0, 35, 0, 424);
    cairo_pattern_add_color_stop_rgba(edge, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(edge, 0.5, 1, 1, 1, 0.22);
    cairo_pattern_add_color_stop_rgba(edge, 1, 1, 1, 1, 0);
    cairo_set_source(cr, edge);
    cairo_rectangle(cr, 160, 35, 1, 389);
    cairo_fill(cr);
    cairo_pattern_destroy(edge);
    // the bottom bar holding the hero strip and the start button
    verticalBand(cr, w, 424, h, {0, 0, 0, 0.18}, {0, 0, 0, 0.38});
    rgba(cr, 255, 255, 255, 26);
    cairo_rectangle(cr, 0, 424, w, 1);
    cairo_fill(cr);
    c.saveJpeg(folder + "/background.jpg");
}

void makeDefaultPreview(const std::string& folder) {
    constexpr double w = 1920, h = 1200;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    drawScene(cr, w, h);
    softGlow(cr, w / 2, 330, 300, {1, 1, 1, 0.10});
    // the icon, its soft shadow below it
    cairo_save(cr);
    cairo_translate(cr, w / 2 - 150, 170);
    softGlow(cr, 150, 170, 200, {0, 0, 0, 0.35});
    drawIcon(cr, 300);
    cairo_restore(cr);
    haloText(cr, "Korvana", w / 2, 620, 170, "DejaVu Sans Bold", 10);
    haloText(cr, "美化预览", w / 2, 790, 96, kChineseFace, 8);
    // a thin divider and the hint below it
    cairo_pattern_t* line = cairo_pattern_create_linear(w / 2 - 520, 0, w / 2 + 520, 0);
    cairo_pattern_add_color_stop_rgba(line, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(line, 0.5, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(line, 1, 1, 1, 1, 0);
    cairo_set_source(cr, line);
    cairo_rectangle(cr, w / 2 - 520, 890, 1040, 4);
    cairo_fill(cr);
    cairo_pattern_destroy(line);
    haloText(cr, "点击“上一个”“下一个”浏览美化方案", w / 2, 985, 72, kChineseFace, 7);
    haloText(cr, "选好后点击“挂载”", w / 2, 1085, 72, kChineseFace, 7);
    c.saveJpeg(folder + "/default_preview.jpg");
}

void makeHeroPlaceholder(const std::string& folder) {
    Canvas c(50, 50);
    cairo_t* cr = c.cr();
    roundRect(cr, 1, 1, 48, 48, 7);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 50, 50);
    cairo_pattern_add_color_stop_rgba(fill, 0, 0.16, 0.24, 0.45, 0.75);
    cairo_pattern_add_color_stop_rgba(fill, 1, 0.20, 0.12, 0.38, 0.75);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    rgba(cr, 255, 255, 255, 90);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // a head and shoulders, cut off by the frame
    cairo_save(cr);
    roundRect(cr, 1.5, 1.5, 47, 47, 6.5);
    cairo_clip(cr);
    rgba(cr, 255, 255, 255, 110);
    cairo_arc(cr, 25, 20, 8.5, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_move_to(cr, 9, 50);
    cairo_curve_to(cr, 9, 37, 16, 32, 25, 32);
    cairo_curve_to(cr, 34, 32, 41, 37, 41, 50);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
    c.savePng(folder + "/hero_placeholder.png");
}

}  // namespace assets
