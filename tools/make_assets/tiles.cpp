// The nine category tiles of the beautify page: a rounded glassy tile in the category's hue with a
// line glyph above the tile words (the words of the built-in catalogue, one line per word).
#include <functional>
#include <string>
#include <string_view>

#include "canvas.h"
#include "game/catalogue.h"
#include "pictures.h"

namespace assets {

namespace {

constexpr double kSize = 120;

using Glyph = std::function<void(cairo_t*)>;  // traces a path in a 40 x 40 box at the origin

struct TileLook {
    Colour hue;
    Glyph glyph;
};

// 界面美化: a window with a title bar
void windowGlyph(cairo_t* cr) {
    roundRect(cr, 2, 5, 36, 30, 4);
    cairo_move_to(cr, 2, 13);
    cairo_line_to(cr, 38, 13);
    cairo_move_to(cr, 8, 20);
    cairo_line_to(cr, 22, 20);
    cairo_move_to(cr, 8, 27);
    cairo_line_to(cr, 17, 27);
}

// 载入边框: a portrait in a double frame
void frameGlyph(cairo_t* cr) {
    cairo_rectangle(cr, 6, 2, 28, 36);
    cairo_rectangle(cr, 11, 7, 18, 26);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 20, 16, 4, 0, 2 * kPi);
    cairo_move_to(cr, 13, 31);
    cairo_curve_to(cr, 14, 24, 26, 24, 27, 31);
}

// 守卫皮肤: a watching eye
void eyeGlyph(cairo_t* cr) {
    cairo_move_to(cr, 2, 20);
    cairo_curve_to(cr, 10, 8, 30, 8, 38, 20);
    cairo_curve_to(cr, 30, 32, 10, 32, 2, 20);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 20, 20, 6, 0, 2 * kPi);
}

// 大厅修改: a screen on a stand
void screenGlyph(cairo_t* cr) {
    roundRect(cr, 2, 4, 36, 25, 3);
    cairo_move_to(cr, 20, 29);
    cairo_line_to(cr, 20, 35);
    cairo_move_to(cr, 11, 36);
    cairo_line_to(cr, 29, 36);
}

// 载入背景: a landscape with a sun
void landscapeGlyph(cairo_t* cr) {
    roundRect(cr, 2, 5, 36, 30, 3);
    cairo_move_to(cr, 4, 31);
    cairo_line_to(cr, 15, 18);
    cairo_line_to(cr, 22, 26);
    cairo_line_to(cr, 27, 21);
    cairo_line_to(cr, 36, 31);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 29, 12, 3, 0, 2 * kPi);
}

// 技能边框: a skill square with a rune inside
void skillGlyph(cairo_t* cr) {
    roundRect(cr, 4, 4, 32, 32, 5);
    roundRect(cr, 9, 9, 22, 22, 3);
    cairo_move_to(cr, 20, 12);
    cairo_line_to(cr, 27, 20);
    cairo_line_to(cr, 20, 28);
    cairo_line_to(cr, 13, 20);
    cairo_close_path(cr);
}

// 大龙皮肤: a horned head
void dragonGlyph(cairo_t* cr) {
    cairo_move_to(cr, 10, 16);
    cairo_curve_to(cr, 4, 12, 3, 6, 5, 2);
    cairo_curve_to(cr, 8, 8, 12, 10, 15, 11);
    cairo_line_to(cr, 25, 11);
    cairo_curve_to(cr, 28, 10, 32, 8, 35, 2);
    cairo_curve_to(cr, 37, 6, 36, 12, 30, 16);
    cairo_curve_to(cr, 32, 26, 27, 36, 20, 38);
    cairo_curve_to(cr, 13, 36, 8, 26, 10, 16);
    cairo_close_path(cr);
    cairo_move_to(cr, 14, 21);
    cairo_line_to(cr, 18, 23);
    cairo_move_to(cr, 26, 21);
    cairo_line_to(cr, 22, 23);
}

// 其他: four small squares
void moreGlyph(cairo_t* cr) {
    roundRect(cr, 4, 4, 14, 14, 3);
    roundRect(cr, 22, 4, 14, 14, 3);
    roundRect(cr, 4, 22, 14, 14, 3);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 29, 29, 7, 0, 2 * kPi);
}

// 简易挂载: a package box
void packageGlyph(cairo_t* cr) {
    cairo_move_to(cr, 20, 3);
    cairo_line_to(cr, 36, 11);
    cairo_line_to(cr, 36, 29);
    cairo_line_to(cr, 20, 37);
    cairo_line_to(cr, 4, 29);
    cairo_line_to(cr, 4, 11);
    cairo_close_path(cr);
    cairo_move_to(cr, 4, 11);
    cairo_line_to(cr, 20, 19);
    cairo_line_to(cr, 36, 11);
    cairo_move_to(cr, 20, 19);
    cairo_line_to(cr, 20, 37);
}

// By tile number: hues step from the icon's blue round the wheel, all equally deep.
const TileLook kLooks[9] = {
    {{0.16, 0.47, 0.88}, windowGlyph},    {{0.10, 0.58, 0.62}, frameGlyph},  {{0.22, 0.58, 0.36}, eyeGlyph},
    {{0.33, 0.36, 0.86}, screenGlyph},    {{0.86, 0.50, 0.18}, landscapeGlyph}, {{0.74, 0.28, 0.58}, skillGlyph},
    {{0.80, 0.27, 0.27}, dragonGlyph},    {{0.40, 0.46, 0.56}, moreGlyph},   {{0.50, 0.30, 0.86}, packageGlyph},
};

std::string wordsAsLines(std::string_view words) {
    std::string lines(words);
    for (char& c : lines)
        if (c == ' ') c = '\n';
    return lines;
}

void drawTile(cairo_t* cr, const TileLook& look, const std::string& words) {
    const Colour light = mix(look.hue, {1, 1, 1}, 0.18);
    const Colour deep = mix(look.hue, {0.05, 0.05, 0.15}, 0.55);
    roundRect(cr, 2, 2, kSize - 4, kSize - 4, 14);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, kSize, kSize);
    cairo_pattern_add_color_stop_rgba(fill, 0, light.r, light.g, light.b, 1);
    cairo_pattern_add_color_stop_rgba(fill, 1, deep.r, deep.g, deep.b, 1);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    // a glassy sheen over the upper half
    cairo_pattern_t* sheen = cairo_pattern_create_linear(0, 0, 0, kSize * 0.55);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.22);
    cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0);
    cairo_set_source(cr, sheen);
    cairo_paint(cr);
    cairo_pattern_destroy(sheen);
    softGlow(cr, kSize * 0.82, kSize * 0.18, 40, {1, 1, 1, 0.12});
    cairo_restore(cr);
    rgba(cr, 255, 255, 255, 90);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    cairo_save(cr);
    cairo_translate(cr, kSize / 2 - 20, 14);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    look.glyph(cr);
    rgba(cr, 0, 0, 0, 60);
    cairo_set_line_width(cr, 5);
    cairo_stroke_preserve(cr);
    rgba(cr, 255, 255, 255, 235);
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    cairo_restore(cr);

    const bool oneLine = words.find('\n') == std::string::npos;
    haloText(cr, words, kSize / 2, oneLine ? 83 : 84, oneLine ? 24 : 20, kChineseFace, 3);
}

}  // namespace

void makeTiles(const std::string& folder) {
    for (const korvana::Category& category : korvana::categoryTable()) {
        Canvas c(static_cast<int>(kSize), static_cast<int>(kSize));
        drawTile(c.cr(), kLooks[category.tile - 1], wordsAsLines(category.tileWords));
        c.savePng(folder + "/tile_" + std::to_string(category.tile) + ".png");
    }
}

}  // namespace assets
