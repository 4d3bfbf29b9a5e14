/*
 * Pairs a cairo image surface with its drawing context, supplies shape, colour and text helpers
 * for a context, and encodes the finished pixels as PNG or JPEG. Both savers flush pending drawing
 * first, then hand their result to one file-wide flag, so a run can save many pictures and ask
 * once at the end whether one failed. The helpers work on the context's shared state: some only
 * trace a path or set the source, others paint at once. Both text helpers get their position from
 * one layout routine that centres by ink.
 */
#include "canvas.h"

#include <pango/pangocairo.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include <stb/stb_image_write.h>

namespace assets {

Canvas::Canvas(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), cr_(cairo_create(surface_)) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_BEST);
}

Canvas::~Canvas() {
    // The context holds its own reference to the surface, so each of the two calls drops just the
    // reference this class owns.
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

namespace {
// Sticky for the whole process: a later successful save does not clear it.
bool saveFailed = false;

void noteSave(bool written, const std::string& path) {
    if (written) return;
    std::fprintf(stderr, "无法写入：%s\n", path.c_str());
    saveFailed = true;
}
}  // namespace

bool anySaveFailed() { return saveFailed; }

void Canvas::savePng(const std::string& path) {
    // Drawing may still be pending in cairo; flushing completes it before the pixels are read.
    cairo_surface_flush(surface_);
    noteSave(cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS, path);
}

void Canvas::saveJpeg(const std::string& path, int quality) {
    cairo_surface_flush(surface_);
    const int width = cairo_image_surface_get_width(surface_);
    const int height = cairo_image_surface_get_height(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    // Pixels are premultiplied ARGB in native order; a JPEG has no alpha, so they lie on black.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // The stride counts bytes and may exceed width * 4, so the row start is found in bytes
        // before the cast to 32-bit pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            unsigned char* out = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            // The casts keep the low byte: 0x80402010 gives 0x40, 0x20, 0x10. Half-transparent
            // white is stored as 0x80808080 and so comes out mid-grey.
            out[0] = static_cast<unsigned char>(row[x] >> 16);
            out[1] = static_cast<unsigned char>(row[x] >> 8);
            out[2] = static_cast<unsigned char>(row[x]);
        }
    }
    // stb returns 0 on failure, the reverse of cairo, whose success status is 0.
    noteSave(stbi_write_jpg(path.c_str(), width, height, 3, rgb.data(), quality) != 0, path);
}

void rgba(cairo_t* cr, int r, int g, int b, int a) { cairo_set_source_rgba(cr, r / 255.0, g / 255.0, b / 255.0, a / 255.0); }

void setColour(cairo_t* cr, Colour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Linear in each channel, alpha included: t = 0 gives a, t = 1 gives b. t is not clamped, so
// values outside 0..1 extrapolate.
Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void verticalBand(cairo_t* cr, double w, double y0, double y1, Colour top, Colour bottom) {
    cairo_pattern_t* band = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(band, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(band, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, band);
    cairo_rectangle(cr, 0, y0, w, y1 - y0);
    cairo_fill(cr);
    cairo_pattern_destroy(band);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Without a new sub-path, the first arc would be joined by a line to an existing current
    // point. The four arcs then run clockwise from the top right, and cairo draws the straight
    // sides between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

void softGlow(cairo_t* cr, double cx, double cy, double radius, Colour colour) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgba(glow, 0, colour.r, colour.g, colour.b, colour.a);
    // An even fade would keep 55% of the alpha here; 45% makes the glow drop faster near its
    // centre.
    cairo_pattern_add_color_stop_rgba(glow, 0.45, colour.r, colour.g, colour.b, colour.a * 0.45);
    cairo_pattern_add_color_stop_rgba(glow, 1, colour.r, colour.g, colour.b, 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
}

void sparkle(cairo_t* cr, double cx, double cy, double size) {
    // k sets how pinched the waist is: for size 10 the control points lie only 2 from the centre,
    // which pulls the sides inwards.
    const double s = size, k = size * 0.2;
    cairo_move_to(cr, cx, cy - s);
    cairo_curve_to(cr, cx, cy - k, cx + k, cy, cx + s, cy);
    cairo_curve_to(cr, cx + k, cy, cx, cy + k, cx, cy + s);
    cairo_curve_to(cr, cx, cy + k, cx - k, cy, cx - s, cy);
    cairo_curve_to(cr, cx - k, cy, cx, cy - k, cx, cy - s);
    cairo_close_path(cr);
    cairo_fill(cr);
}

namespace {
// A layout of the text whose ink is centred on (cx, cy); the caller unrefs it.
PangoLayout* centredLayout(cairo_t* cr, const std::string& text, double cx, double cy, double size,
                           const char* face) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(face);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    // The ink seldom starts at the layout's origin, so its offset is taken off too: cx 60, ink.x 2
    // and width 40 start the layout at 38, and the ink spans 40 to 80.
    cairo_move_to(cr, cx - ink.x - ink.width / 2.0, cy - ink.y - ink.height / 2.0);
    return layout;
}
}  // namespace

void centredText(cairo_t* cr, const std::string& text, double cx, double cy, double size, const char* face) {
    PangoLayout* layout = centredLayout(cr, text, cx, cy, size, face);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

void haloText(cairo_t* cr, const std::string& text, double cx, double cy, double size, const char* face,
              double haloWidth) {
    cairo_save(cr);
    PangoLayout* layout = centredLayout(cr, text, cx, cy, size, face);
    pango_cairo_layout_path(cr, layout);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Widest first: haloWidth 3 strokes at 6, 4 and 2. The faint layers overlap near the letters,
    // so the halo darkens inwards; the white fill then covers the half of each stroke inside them.
    for (int ring = 3; ring >= 1; --ring) {
        rgba(cr, 0, 0, 0, 45);
        cairo_set_line_width(cr, haloWidth * ring / 1.5);
        cairo_stroke_preserve(cr);
    }
    rgba(cr, 255, 255, 255, 255);
    cairo_fill(cr);
    g_object_unref(layout);
    cairo_restore(cr);
}

}  // namespace assets
