/*
 * Lays a text out once with pango, then answers caret positions, hit tests and drawing from that
 * one layout. The constructor also records the overall size and each line's byte range and
 * position. Text positions are byte indexes into UTF-8, and pango's units are converted to pixels
 * on the way in and out.
 */
#include <pango/pangocairo.h>

#include <algorithm>

#include "platform/gfx/gfx.h"

namespace korvana {

TextLayout::TextLayout(const std::string& text, const Font& font, float wrapWidth) : scratch_(1, 1), text_(text) {
    cairo_t* cr = cairo_create(scratch_.surface());
    layout_ = pango_cairo_create_layout(cr);
    // The layout keeps its own pango context, so the cairo context was needed only to create it.
    cairo_destroy(cr);
    pango_layout_set_font_description(layout_, font.description());
    pango_layout_set_text(layout_, text.c_str(), static_cast<int>(text.size()));
    if (wrapWidth > 0) {
        pango_layout_set_width(layout_, static_cast<int>(wrapWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_single_paragraph_mode(layout_, FALSE);
    }
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout_, nullptr, &logical);
    width_ = static_cast<float>(logical.width);
    height_ = static_cast<float>(logical.height);
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    // Even an empty text has one line, so the body may run before the first test.
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle extents;
        pango_layout_iter_get_line_extents(iter, nullptr, &extents);
        lines_.push_back({line->start_index, line->length, static_cast<float>(extents.y) / PANGO_SCALE,
                          static_cast<float>(extents.height) / PANGO_SCALE});
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

TextLayout::~TextLayout() {
    if (layout_) g_object_unref(layout_);
}

RectF TextLayout::caretRect(int byteIndex) const {
    // The text's size is itself a valid index: the caret after the last character.
    byteIndex = std::clamp(byteIndex, 0, static_cast<int>(text_.size()));
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout_, byteIndex, &strong, nullptr);
    return {static_cast<float>(strong.x) / PANGO_SCALE, static_cast<float>(strong.y) / PANGO_SCALE, 0,
            static_cast<float>(strong.height) / PANGO_SCALE};
}

int TextLayout::indexAt(float x, float y) const {
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout_, static_cast<int>(x * PANGO_SCALE), static_cast<int>(y * PANGO_SCALE), &index,
                             &trailing);
    // trailing counts characters past the index: step over whole UTF-8 characters
    while (trailing-- > 0 && index < static_cast<int>(text_.size())) {
        ++index;
        while (index < static_cast<int>(text_.size()) && (static_cast<unsigned char>(text_[static_cast<size_t>(index)]) & 0xC0) == 0x80)
            ++index;
    }
    return index;
}

void TextLayout::draw(Graphics& g, float x, float y, Argb colour) const {
    cairo_t* cr = g.context();
    cairo_save(cr);
    cairo_set_source_rgba(cr, ((colour >> 16) & 255) / 255.0, ((colour >> 8) & 255) / 255.0, (colour & 255) / 255.0,
                          (colour >> 24) / 255.0);
    // The point is the layout's top left corner, not the baseline, and goes through the matrix of
    // g.
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout_);
    cairo_restore(cr);
}

}  // namespace korvana
