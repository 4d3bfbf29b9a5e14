/*
 * Draws shapes, bitmaps and text on a Bitmap through a cairo context, in the bitmap's logical
 * units. A Path records its operations, and appendPath turns them into cairo geometry when they
 * are filled, stroked or clipped to. Text goes through makeLayout under a DevicePixels guard, for
 * drawing and measuring alike, so both wrap at the same places. The free functions at the end
 * combine these primitives into frames, gradients, haloed text and image drawing. Clip, matrix and
 * operator are state of the shared context, so code that changes them for one drawing saves and
 * restores around it.
 */
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/gfx/gfx.h"

namespace korvana {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Takes straight alpha, because cairo multiplies the channels by alpha itself.
void setColour(cairo_t* cr, Argb c) {
    cairo_set_source_rgba(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0,
                          (c >> 24) / 255.0);
}

// "&x" shows x underlined, "&&" shows "&"; returns the text and the byte offset of the letter.
std::string stripPrefix(const std::string& text, HotkeyPrefixMode mode, int& underline) {
    // Stays -1 when no letter is to be underlined, which makeLayout tests for.
    underline = -1;
    if (mode == HotkeyPrefixMode::None) return text;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the "&" and takes the character after it as it is: "Save &As && x" becomes "Save
        // As & x" with the underline at byte 5. An "&" at the very end has nothing to mark and is
        // kept.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            // The first marked letter wins. Hide mode drops the marks as well but leaves no
            // underline.
            if (text[i] != '&' && underline < 0 && mode == HotkeyPrefixMode::Show)
                underline = static_cast<int>(out.size());
        }
        out += text[i];
    }
    return out;
}

// Builds the layout for a text in a rectangle; the caller frees it.
PangoLayout* makeLayout(cairo_t* cr, const std::string& text, const Font& font, float width,
                        const StringFormatData* format) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, font.description());
    StringFormatData plain;
    const StringFormatData& f = format ? *format : plain;
    int underline = -1;
    std::string shown = stripPrefix(text, f.hotkeyPrefix, underline);
    pango_layout_set_text(layout, shown.c_str(), static_cast<int>(shown.size()));
    PangoAttrList* attributes = pango_attr_list_new();
    // A new attribute covers the whole text until its indexes are set, and the list takes
    // ownership of it.
    if (font.style() & FontUnderline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (underline >= 0) {
        PangoAttribute* attribute = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        attribute->start_index = static_cast<guint>(underline);
        int length = 1;
        // Pango's indexes count UTF-8 bytes, so the lead byte tells how far the underline reaches:
        // 0xE5 starts a three-byte character, and ending after one byte would cut it.
        unsigned char lead = static_cast<unsigned char>(shown[static_cast<size_t>(underline)]);
        if (lead >= 0xF0) length = 4;
        else if (lead >= 0xE0) length = 3;
        else if (lead >= 0xC0) length = 2;
        attribute->end_index = static_cast<guint>(underline + length);
        pango_attr_list_insert(attributes, attribute);
    }
    pango_layout_set_attributes(layout, attributes);
    // The layout holds its own reference to the list.
    pango_attr_list_unref(attributes);
    bool noWrap = (f.flags & StringFormatFlagsNoWrap) != 0;
    bool ellipsis = f.trimming == StringTrimming::EllipsisCharacter || f.trimming == StringTrimming::EllipsisWord ||
                    f.trimming == StringTrimming::EllipsisPath;
    // Without a width pango neither wraps nor aligns to the rectangle, and drawString then aligns
    // the text itself. Trimming with an ellipsis needs the width even when wrapping is off.
    if (width > 0 && (!noWrap || ellipsis)) {
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (ellipsis) {
            pango_layout_set_ellipsize(layout, f.trimming == StringTrimming::EllipsisPath ? PANGO_ELLIPSIZE_MIDDLE
                                                                                         : PANGO_ELLIPSIZE_END);
            if (noWrap) pango_layout_set_height(layout, -1);  // one line
        }
        pango_layout_set_alignment(layout, f.align == StringAlign::Center ? PANGO_ALIGN_CENTER
                                           : f.align == StringAlign::Far  ? PANGO_ALIGN_RIGHT
                                                                          : PANGO_ALIGN_LEFT);
    }
    return layout;
}

}  // namespace

// The arc is given by the box of its full ellipse, not by centre and radius; appendPath reads the
// six numbers in this order.
void Path::addArc(float x, float y, float w, float h, float startDeg, float sweepDeg) {
    ops_.push_back({Op::Arc, {x, y, w, h, startDeg, sweepDeg}, {}});
}
void Path::addRect(const RectF& r) { ops_.push_back({Op::Rect, {r.x, r.y, r.w, r.h, 0, 0}, {}}); }
void Path::addPolygon(const std::vector<std::pair<float, float>>& points) {
    ops_.push_back({Op::Polygon, {}, points});
}
void Path::close() { ops_.push_back({Op::Close, {}, {}}); }

// The second argument is the side of the corner circle's box, so the corner radius is half of it.
// The arcs run clockwise from the top left, and cairo joins them with straight lines, which form
// the sides.
Path RoundRectPath(const RectF& r, float a) {
    Path path;
    path.addArc(r.x, r.y, a, a, 180, 90);
    // The 1 taken off leaves room for the half-pixel shift: a rectangle 10 wide at 0 gets an
    // outline from 0.5 to 9.5, and a pen of width 1 fills exactly pixels 0 to 9.
    path.addArc(r.x + r.w - a - 1, r.y, a, a, 270, 90);
    path.addArc(r.x + r.w - a - 1, r.y + r.h - a - 1, a, a, 0, 90);
    path.addArc(r.x, r.y + r.h - a - 1, a, a, 90, 90);
    path.close();
    return path;
}

// Keeps a pointer to the bitmap, which must outlive this object and keep its surface meanwhile.
Graphics::Graphics(Bitmap& bitmap) : target_(&bitmap), scale_(bitmap.scale()) {
    cairo_ = cairo_create(bitmap.surface());
    cairo_set_antialias(cairo_, CAIRO_ANTIALIAS_GOOD);
    if (scale_ != 1) cairo_scale(cairo_, scale_, scale_);
}

Graphics::~Graphics() {
    cairo_destroy(cairo_);
    // Makes finished drawing visible to code that reads the pixels directly.
    cairo_surface_flush(target_->surface());
}

// Replaces the pixels, alpha included, instead of blending, so a transparent colour erases. The
// current clip still limits it.
void Graphics::clear(Argb colour) {
    cairo_save(cairo_);
    cairo_set_operator(cairo_, CAIRO_OPERATOR_SOURCE);
    setColour(cairo_, colour);
    cairo_paint(cairo_);
    cairo_restore(cairo_);
}

void Graphics::fadeAll(int alpha) {
    cairo_save(cairo_);
    // Keeps what is drawn, multiplied by the source's alpha; the black of the source does not
    // matter. At alpha 128 a pixel of alpha 200 comes out at about 100.
    cairo_set_operator(cairo_, CAIRO_OPERATOR_DEST_IN);
    cairo_set_source_rgba(cairo_, 0, 0, 0, std::clamp(alpha, 0, 255) / 255.0);
    cairo_paint(cairo_);
    cairo_restore(cairo_);
}

// Paths use the platform's pixel model: integer coordinates are pixel centres.
void Graphics::appendPath(const Path& path) {
    cairo_new_path(cairo_);
    for (const Path::Op& op : path.ops_) {
        switch (op.kind) {
        case Path::Op::Arc: {
            double w = op.a[2], h = op.a[3];
            // An ellipse without extent shrinks to its corner point, so a rounded rectangle with
            // arc 0 still gets its four corners.
            if (w <= 0 || h <= 0) {
                cairo_line_to(cairo_, op.a[0] + 0.5, op.a[1] + 0.5);
                break;
            }
            // A unit circle is stretched into the ellipse. The matrix is restored before stroking,
            // or the pen would be stretched with it; points already added keep their place.
            cairo_save(cairo_);
            cairo_translate(cairo_, op.a[0] + w / 2 + 0.5, op.a[1] + h / 2 + 0.5);
            cairo_scale(cairo_, w / 2, h / 2);
            double start = op.a[4] * kPi / 180, end = (op.a[4] + op.a[5]) * kPi / 180;
            // For a negative sweep cairo_arc would add full turns to the end angle: from 90 by -90
            // it would run on to 360 instead of back to 0. With y pointing down, growing angles go
            // clockwise.
            if (op.a[5] >= 0) cairo_arc(cairo_, 0, 0, 1, start, end);
            else cairo_arc_negative(cairo_, 0, 0, 1, start, end);
            cairo_restore(cairo_);
            break;
        }
        case Path::Op::Rect:
            cairo_rectangle(cairo_, op.a[0] + 0.5, op.a[1] + 0.5, op.a[2], op.a[3]);
            break;
        case Path::Op::Polygon:
            // Polygon points are used as given, without the half-pixel shift of arcs and
            // rectangles.
            for (size_t i = 0; i < op.points.size(); ++i) {
                if (i == 0) cairo_move_to(cairo_, op.points[i].first, op.points[i].second);
                else cairo_line_to(cairo_, op.points[i].first, op.points[i].second);
            }
            cairo_close_path(cairo_);
            break;
        case Path::Op::Close: cairo_close_path(cairo_); break;
        }
    }
}

// Coordinates here are pixel edges, so whole numbers clip without half-covered pixels.
void Graphics::clipRect(const RectF& r) {
    cairo_new_path(cairo_);
    cairo_rectangle(cairo_, r.x, r.y, r.w, r.h);
    cairo_clip(cairo_);
}
void Graphics::clipPath(const Path& path) {
    appendPath(path);
    cairo_clip(cairo_);
}
// Drops clips set before an outer save() too, until the matching restore() brings them back.
void Graphics::resetClip() { cairo_reset_clip(cairo_); }
void Graphics::save() { cairo_save(cairo_); }
void Graphics::restore() { cairo_restore(cairo_); }

void Graphics::fillPath(const Path& path, Argb colour) {
    appendPath(path);
    setColour(cairo_, colour);
    cairo_fill(cairo_);
}

void Graphics::strokePath(const Path& path, Argb colour, float width) {
    appendPath(path);
    setColour(cairo_, colour);
    cairo_set_line_width(cairo_, width);
    cairo_stroke(cairo_);
}

// Covers the area from edge to edge: x 0 and width 10 fill pixels 0 to 9 completely, whereas the
// same rectangle in a Path is shifted by half a pixel.
void Graphics::fillRect(const RectF& r, Argb colour) {
    cairo_new_path(cairo_);
    cairo_rectangle(cairo_, r.x, r.y, r.w, r.h);
    setColour(cairo_, colour);
    cairo_fill(cairo_);
}

void Graphics::strokeRect(const RectF& r, Argb colour, float width, bool dashed) {
    // Keeps the dash pattern from reaching later strokes.
    cairo_save(cairo_);
    if (dashed) {
        // Dashes grow with the pen: width 1 gives two units on and two off.
        double dash[] = {2 * width, 2 * width};
        cairo_set_dash(cairo_, dash, 2, 0);
    }
    Path path;
    path.addRect(r);
    strokePath(path, colour, width);
    cairo_restore(cairo_);
}

// The brush rectangle sets where the colours begin and end, the fill rectangle what is painted.
// Past the brush the gradient runs back again.
void Graphics::fillLinearGradient(const RectF& fill, const RectF& brush, Argb from, Argb to, bool vertical) {
    cairo_pattern_t* pattern = vertical ? cairo_pattern_create_linear(0, brush.y, 0, brush.y + brush.h)
                                        : cairo_pattern_create_linear(brush.x, 0, brush.x + brush.w, 0);
    auto stop = [pattern](double at, Argb c) {
        cairo_pattern_add_color_stop_rgba(pattern, at, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0,
                                          (c & 255) / 255.0, (c >> 24) / 255.0);
    };
    stop(0, from);
    stop(1, to);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REFLECT);  // tile-flip
    cairo_new_path(cairo_);
    cairo_rectangle(cairo_, fill.x + 0.5, fill.y + 0.5, fill.w, fill.h);
    cairo_set_source(cairo_, pattern);
    cairo_fill(cairo_);
    // The context holds its own reference to the pattern, so this releases the local one.
    cairo_pattern_destroy(pattern);
}

void Graphics::line(Argb colour, float x1, float y1, float x2, float y2, float width) {
    cairo_new_path(cairo_);
    // The half puts the line on pixel centres: a horizontal line of width 1 at y 3 covers 3 to 4,
    // one full row at scale 1, instead of two half-covered ones.
    cairo_move_to(cairo_, x1 + 0.5, y1 + 0.5);
    cairo_line_to(cairo_, x2 + 0.5, y2 + 0.5);
    setColour(cairo_, colour);
    cairo_set_line_width(cairo_, width);
    cairo_stroke(cairo_);
}

// Changes the matrix and leaves it changed, so the caller saves and restores around it. The
// source's width and height must not be 0.
void Graphics::setBitmapSource(const Bitmap& bitmap, const RectF& dest, const RectF& source) {
    cairo_translate(cairo_, dest.x, dest.y);
    cairo_scale(cairo_, dest.w / source.w, dest.h / source.h);
    const double pixels = bitmap.scale();  // the source's pixels per logical unit
    if (pixels != 1) cairo_scale(cairo_, 1 / pixels, 1 / pixels);
    // The offset is in bitmap pixels: for a bitmap of scale 2 and a source starting at 10, pixel
    // column 20 lands on the left edge of dest.
    cairo_set_source_surface(cairo_, bitmap.surface(), -source.x * pixels, -source.y * pixels);
}

void Graphics::drawBitmapPart(const Bitmap& bitmap, const RectF& dest, const RectF& source, int alpha) {
    if (bitmap.empty() || source.w == 0 || source.h == 0 || dest.w <= 0 || dest.h <= 0 || alpha <= 0) return;
    // True when one bitmap pixel falls on one target pixel, as with a scale-2 bitmap drawn at its
    // logical size on a scale-2 target. The comparison is exact, so the slightest stretch takes
    // the smooth filter.
    const bool unscaled = (dest.w / source.w) * scale_ == bitmap.scale() && (dest.h / source.h) * scale_ == bitmap.scale();
    cairo_save(cairo_);
    cairo_new_path(cairo_);
    if (unscaled && scale_ != 1) {
        // Pixel for pixel on a scaled target: the clip keeps to whole pixels, so that a control
        // at a fractional place gets no half-covered edge.
        double x0 = dest.x, y0 = dest.y, x1 = dest.x + dest.w, y1 = dest.y + dest.h;
        // Device coordinates include translations already on the context, which the scale alone
        // would miss.
        cairo_user_to_device(cairo_, &x0, &y0);
        cairo_user_to_device(cairo_, &x1, &y1);
        cairo_matrix_t user;
        cairo_get_matrix(cairo_, &user);
        // The rounded edges are device pixels, so the rectangle is added under the identity
        // matrix. At scale 1.5 a dest from 10.25 to 30.25 maps to 15.375 to 45.375 and is clipped
        // to 15 to 45.
        cairo_identity_matrix(cairo_);
        cairo_rectangle(cairo_, std::round(x0), std::round(y0), std::round(x1) - std::round(x0),
                        std::round(y1) - std::round(y0));
        cairo_clip(cairo_);
        // Cairo keeps the clip in device space, so bringing back the user matrix does not move it.
        cairo_set_matrix(cairo_, &user);
    } else {
        cairo_rectangle(cairo_, dest.x, dest.y, dest.w, dest.h);
        cairo_clip(cairo_);
    }
    setBitmapSource(bitmap, dest, source);
    cairo_pattern_t* pattern = cairo_get_source(cairo_);
    // Nearest copies pixels unchanged when the sizes match; otherwise they are interpolated.
    cairo_pattern_set_filter(pattern, unscaled ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    // Repeats the border pixels outwards; without it a stretched picture would blend with
    // transparency along its edges.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    if (alpha >= 255) cairo_paint(cairo_);
    else cairo_paint_with_alpha(cairo_, alpha / 255.0);
    cairo_restore(cairo_);
}

void Graphics::drawBitmap(const Bitmap& bitmap, const RectF& dest, int alpha) {
    drawBitmapPart(bitmap, dest, {0, 0, bitmap.logicalWidth(), bitmap.logicalHeight()}, alpha);
}

// The area names the same place in both bitmaps: what lies at (x, y) in the source lands at (x, y)
// in the target. Transparent pixels overwrite too.
void Graphics::copyBitmap(const Bitmap& bitmap, const RectF& area) {
    if (bitmap.empty()) return;
    cairo_save(cairo_);
    cairo_set_operator(cairo_, CAIRO_OPERATOR_SOURCE);
    if (bitmap.scale() != 1) cairo_scale(cairo_, 1 / bitmap.scale(), 1 / bitmap.scale());
    cairo_set_source_surface(cairo_, bitmap.surface(), 0, 0);
    // The source keeps the matrix in force when it was set, so the scale can be undone here and
    // the area stays in logical units. For a bitmap of scale 2, pixel 40 lies at 20.
    if (bitmap.scale() != 1) cairo_scale(cairo_, bitmap.scale(), bitmap.scale());
    cairo_new_path(cairo_);
    cairo_rectangle(cairo_, area.x, area.y, area.w, area.h);
    cairo_fill(cairo_);
    cairo_restore(cairo_);
}

namespace {

// While it lives, the graphics draws in device pixels: text is laid out there at the scaled font
// size, so that pango hints its glyphs for the pixels they land on.
class DevicePixels {
public:
    DevicePixels(cairo_t* cr, double scale) : cr_(cr), scale_(scale) {
        cairo_save(cr_);
        // Identity drops translations as well as the scale; the clip stays where it is. At scale 1
        // the matrix is left alone.
        if (scale_ != 1) cairo_identity_matrix(cr_);
    }
    // Also undoes the clip and colour set while the guard lived.
    ~DevicePixels() { cairo_restore(cr_); }
    DevicePixels(const DevicePixels&) = delete;
    DevicePixels& operator=(const DevicePixels&) = delete;
    RectF rect(const RectF& r) const {
        if (scale_ == 1) return r;
        return {static_cast<float>(r.x * scale_), static_cast<float>(r.y * scale_), static_cast<float>(r.w * scale_),
                static_cast<float>(r.h * scale_)};
    }
    Font font(const Font& f) const { return scale_ == 1 ? f : Font(f.family(), static_cast<float>(f.size() * scale_), f.style()); }

private:
    cairo_t* cr_;
    double scale_;
};

}  // namespace

void Graphics::drawString(const std::string& text, const Font& font, Argb colour, const RectF& userRect,
                          const StringFormatData* format) {
    if (text.empty() || !font.valid()) return;
    // Must come before makeLayout, since pango takes the matrix for hinting from the context.
    DevicePixels device(cairo_, scale_);
    const RectF rect = device.rect(userRect);
    PangoLayout* layout = makeLayout(cairo_, text, device.font(font), rect.w, format);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    StringFormatData plain;
    const StringFormatData& f = format ? *format : plain;
    double x = rect.x, y = rect.y;
    // Width 100 and text 40 wide moves centred text right by 30. Text wider than the rectangle
    // gets a negative shift and overflows on both sides before clipping.
    if (pango_layout_get_width(layout) < 0) {  // alignment is ours when pango has no width
        if (f.align == StringAlign::Center) x += (rect.w - logical.width) / 2.0;
        else if (f.align == StringAlign::Far) x += rect.w - logical.width;
    }
    // Vertical placement uses the logical height, line spacing included, so it does not change
    // with the letters shown.
    if (f.lineAlign == StringAlign::Center) y += (rect.h - logical.height) / 2.0;
    else if (f.lineAlign == StringAlign::Far) y += rect.h - logical.height;
    // A rectangle without width or height serves as an anchor point, and the text is not clipped
    // to it.
    if (rect.w > 0 && rect.h > 0) {
        cairo_new_path(cairo_);
        cairo_rectangle(cairo_, rect.x, rect.y, rect.w, rect.h);
        cairo_clip(cairo_);
    }
    setColour(cairo_, colour);
    // Whole device pixels keep the hinted glyphs sharp.
    cairo_move_to(cairo_, std::round(x), std::round(y));
    pango_cairo_show_layout(cairo_, layout);
    g_object_unref(layout);
}

// Lays the text out at device size, as drawString does, and divides the result back: 61 pixels at
// scale 1.5 give about 40.67. The position returned is that of the layout rectangle, whatever the
// alignment.
RectF Graphics::measureString(const std::string& text, const Font& font, const RectF& layoutRect,
                              const StringFormatData* format) {
    if (!font.valid()) return {layoutRect.x, layoutRect.y, 0, 0};
    DevicePixels device(cairo_, scale_);
    PangoLayout* layout = makeLayout(cairo_, text, device.font(font), device.rect(layoutRect).w, format);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return {layoutRect.x, layoutRect.y, static_cast<float>(logical.width / scale_),
            static_cast<float>(logical.height / scale_)};
}

void FillRoundRect(Graphics& g, const RectF& rect, float arc, Argb colour) {
    g.fillPath(RoundRectPath(rect, arc), colour);
}

void DrawRoundRect(Graphics& g, const RectF& rect, float arc, Argb colour, float width) {
    g.strokePath(RoundRectPath(rect, arc), colour, width);
}

void FillGradient(Graphics& g, const RectF& r, Argb colour1, Argb colour2, int vertical) {
    // One less in size makes up for the half-pixel shift, so the fill stays inside the rectangle;
    // the colours still span its full size.
    g.fillLinearGradient({r.x, r.y, r.w - 1, r.h - 1}, r, colour1, colour2, vertical == 1);
}

void DrawFrameRect(Graphics& g, const RectF& r, std::uint32_t styleOrColour, std::optional<Argb> colour,
                   float width) {
    // The last column and row inside the rectangle, since lines are placed by pixel centres.
    float right = r.x + r.w - 1, bottom = r.y + r.h - 1;
    const Argb dark160 = argb(160, 0, 0, 0), dark168 = argb(168, 0, 0, 0), light = argb(245, 255, 255, 255);
    switch (styleOrColour) {
    case 0: return;
    // Dark at the top and left with light at the bottom and right looks sunken; case 2 swaps them.
    // The light edges get half the width. The optional colour is not used by either.
    case 1:
        g.line(dark160, r.x, r.y, right, r.y, width);
        g.line(dark160, r.x, r.y, r.x, bottom, width);
        g.line(light, r.x, bottom, right, bottom, width / 2);
        g.line(light, right, r.y, right, bottom, width / 2);
        return;
    case 2:
        g.line(light, r.x, r.y, right, r.y, width / 2);
        g.line(light, r.x, r.y, r.x, bottom, width / 2);
        g.line(dark168, r.x, bottom, right, bottom, width);
        g.line(dark168, right, r.y, right, bottom, width);
        return;
    case 3: g.strokeRect({r.x, r.y, r.w - 1, r.h - 1}, colour.value_or(argb(255, 100, 100, 100)), width); return;
    case 4: g.strokeRect({r.x, r.y, r.w - 1, r.h - 1}, colour.value_or(argb(120, 0, 0, 0)), width, true); return;
    // The number itself is the colour here, so ARGB values 0 to 4 cannot be given as one.
    default: g.strokeRect({r.x, r.y, r.w - 1, r.h - 1}, styleOrColour, width); return;
    }
}

void DrawLine(Graphics& g, Argb colour, float x1, float y1, float x2, float y2, float width) {
    g.line(colour, x1, y1, x2, y2, width);
}

void DrawText(Graphics& g, const RectF& rect, const std::string& text, const Font& font, Argb colour,
              const StringFormatData* format, int effect, Argb effectColour) {
    if (text.empty()) return;
    if (effect == 3 || effect == 4) {
        // Without an effect colour, dark text gets a translucent white halo and light text a
        // translucent black one.
        Argb halo = effectColour ? effectColour : IsDarkColour(colour) ? argb(85, 255, 255, 255) : argb(75, 0, 0, 0);
        int w = static_cast<int>(std::ceil(rect.w)), h = static_cast<int>(std::ceil(rect.h));
        // The halo is a blur: drawn at the layout's own resolution whatever the target's, it
        // looks the same and costs a fraction.
        Bitmap big(w + 7, h + 7);
        // A Graphics needs a surface; without one the halo is skipped and the text is still drawn.
        if (!big.empty()) {
            {
                Graphics bg(big);
                // The text is stamped at (4, 4) and one pixel to each of its four sides, which
                // thickens it by a pixel all round. The bitmap's extra 7 leaves room around it.
                static constexpr int offsets[5][2] = {{5, 4}, {3, 4}, {4, 3}, {4, 5}, {4, 4}};
                for (const auto& o : offsets)
                    bg.drawString(text, font, halo, {static_cast<float>(o[0]), static_cast<float>(o[1]), rect.w, rect.h},
                                  format);
            }
            // For the glow the picture is shrunk to a third and stretched back, which blurs it: 60
            // wide goes through 20. An outline keeps its size and stays crisp.
            int factor = effect == 3 ? 3 : 1;
            Bitmap small(std::max(1, (w + 7) / factor), std::max(1, (h + 7) / factor));
            {
                Graphics sg(small);
                sg.drawBitmap(big, {0, 0, small.logicalWidth(), small.logicalHeight()});
            }
            // Moving back by 4 puts the middle stamp under the text: with rect.x 20 the halo
            // starts at 16, and 16 + 4 is 20.
            g.drawBitmapPart(small, {rect.x - 4, rect.y - 4, rect.w + 7, rect.h + 7},
                             {0, 0, small.logicalWidth(), small.logicalHeight()});
        }
    }
    // Drawn last, so that the text lies on top of its halo.
    g.drawString(text, font, colour, rect, format);
}

RectF MeasureText(Graphics& g, const std::string& text, const Font& font, const StringFormatData* format,
                  const RectF& layout) {
    return g.measureString(text, font, layout, format);
}

void DrawImageAlpha(Graphics& g, const Image& image, const RectF& dest, int alpha, int frame) {
    if (image.frames.empty()) return;
    // Out-of-range frames are clamped: of 3 frames, 7 shows the last and -1 the first. The
    // negative is removed before the cast, which would turn it into a huge index.
    size_t index = std::min(static_cast<size_t>(std::max(frame, 0)), image.frames.size() - 1);
    g.drawBitmap(image.frames[index], dest, alpha);
}

void DrawImagePart(Graphics& g, const Image& image, const RectF& dest, const RectF& source) {
    if (image.frames.empty()) return;
    // Takes the first frame even of an animation; the source rectangle is in that frame's logical
    // units.
    g.drawBitmapPart(image.frames[0], dest, source);
}

}  // namespace korvana
