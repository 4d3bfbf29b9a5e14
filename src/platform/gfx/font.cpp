/*
 * Looks up installed font families, builds pango font descriptions and keeps the settings of a
 * text format. The family list is read once per process, and both the existence test and the
 * choice of a default rest on it. CreateFont swaps an unknown family for the default, while the
 * Font constructor takes the name as given. Line height and missing glyphs are found by laying
 * text out on a 1 × 1 scratch bitmap.
 */
#include <pango/pangocairo.h>

#include <mutex>
#include <set>

#include "platform/gfx/gfx.h"
#include "platform/text/text.h"

// fontconfig keeps its font caches, and libdbus (SDL's session bus) its connection data, for the
// whole process; the leak checker of sanitizer builds is told so, and reports only real leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

namespace korvana {

namespace {

std::set<std::string> loadFamilies() {
    std::set<std::string> names;
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
    for (int i = 0; i < count; ++i) names.insert(asciiLowerCopy(pango_font_family_get_name(families[i])));
    // Pango owns the family objects; the array alone is the caller's to free.
    g_free(families);
    return names;
}

// Filled at the first call, so a font installed while the program runs is not seen.
const std::set<std::string>& families() {
    static const std::set<std::string> names = loadFamilies();
    return names;
}

}  // namespace

bool fontFamilyExists(const std::string& family) {
    return families().count(asciiLowerCopy(family)) != 0;
}

// The first name present wins and is kept for the process; "Sans" is the fallback and is not
// looked up.
const std::string& defaultFontFamily() {
    static const std::string family = [] {
        for (const char* name : {"宋体", "SimSun", "WenQuanYi Micro Hei", "Noto Sans CJK SC"})
            if (fontFamilyExists(name)) return std::string(name);
        return std::string("Sans");
    }();
    return family;
}

Font::Font(const std::string& family, float sizePx, int style)
    : family_(family), size_(sizePx), style_(style) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, family.c_str());
    // Pango counts in 1/PANGO_SCALE units, and an absolute size is not converted from points by
    // the screen's resolution.
    pango_font_description_set_absolute_size(description, sizePx * PANGO_SCALE);
    pango_font_description_set_weight(description, (style & FontBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, (style & FontItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Copies of a Font share this description, and the last one frees it. Underline is not part of
    // it: it is added as an attribute when text is laid out.
    description_.reset(description, pango_font_description_free);
}

int Font::height() const {
    if (!description_) return 0;
    Bitmap scratch(1, 1);
    Graphics g(scratch);
    // The sample mixes a Chinese character with a capital and a descender; the zero width means no
    // wrapping.
    RectF box = g.measureString("字Ag", *this, {0, 0, 0, 0}, nullptr);
    return static_cast<int>(box.h + 0.5f);
}

Font CreateFont(const std::string& family, float sizePx, int style) {
    return Font(fontFamilyExists(family) ? family : defaultFontFamily(), sizePx, style);
}

std::string FontFamilyName(const Font& font) {
    std::string name = font.family();
    if (name.size() > 32) name.resize(32);
    return name;
}

int unknownGlyphCount(const std::string& text, const Font& font) {
    Bitmap scratch(1, 1);
    Graphics g(scratch);
    PangoLayout* layout = pango_cairo_create_layout(g.context());
    pango_layout_set_font_description(layout, font.description());
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    int unknown = pango_layout_get_unknown_glyphs_count(layout);
    g_object_unref(layout);
    return unknown;
}

// Starts again from the defaults, so alignment, trimming and prefix mode set earlier are lost.
void Ex_StringFormat::Create(int flags, int, bool) {
    format_ = StringFormatData{};
    format_->flags = flags;
}
// Sets the value when one is given and returns the current one. Even a plain read creates the
// format, after which Handle() is no longer null; the accessors below work the same way.
StringAlign Ex_StringFormat::Align(std::optional<StringAlign> value) {
    if (!format_) Create();
    if (value) format_->align = *value;
    return format_->align;
}
StringAlign Ex_StringFormat::LineAlign(std::optional<StringAlign> value) {
    if (!format_) Create();
    if (value) format_->lineAlign = *value;
    return format_->lineAlign;
}
StringTrimming Ex_StringFormat::Trimming(std::optional<StringTrimming> value) {
    if (!format_) Create();
    if (value) format_->trimming = *value;
    return format_->trimming;
}
HotkeyPrefixMode Ex_StringFormat::HotkeyPrefix(std::optional<HotkeyPrefixMode> value) {
    if (!format_) Create();
    if (value) format_->hotkeyPrefix = *value;
    return format_->hotkeyPrefix;
}
int Ex_StringFormat::Flags(std::optional<int> value) {
    if (!format_) Create();
    if (value) format_->flags = *value;
    return format_->flags;
}

}  // namespace korvana
