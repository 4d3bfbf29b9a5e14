#pragma once
// platform/gfx owns bitmaps, drawing, fonts and image coding (cairo, pango, stb).
// It never opens a window or reads input: only the window's program links it.
//
// Drawing: ARGB bitmaps, a graphics object with the primitives the toolkit draws with, text with
// fonts in pixels, and image decoding and encoding. Built on cairo, pango and stb.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;

namespace korvana {

using Argb = std::uint32_t;  // 0xAARRGGBB, straight alpha
using Rgb = std::uint32_t;   // 0x00BBGGRR, the platform's RGB value

constexpr Rgb makeRgb(int r, int g, int b) {
    return static_cast<Rgb>((r & 255) | ((g & 255) << 8) | ((b & 255) << 16));
}
constexpr Argb argb(int a, int r, int g, int b) {
    return static_cast<Argb>(((a & 255) << 24) | ((r & 255) << 16) | ((g & 255) << 8) | (b & 255));
}
constexpr int alphaOf(Argb c) { return static_cast<int>(c >> 24); }

// The colour with the given alpha; an alpha of 255, or none, becomes 254.
Argb MakeArgb(Rgb colour, std::optional<int> alpha = std::nullopt);
bool IsDarkColour(Argb colour);

struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const RectF&) const = default;
};

// A 32-bit ARGB picture (premultiplied in memory, as the compositor wants it). A bitmap made for
// a screen scale holds scale × its logical size in pixels; drawing on it and drawing it elsewhere
// both work in logical units.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, double scale = 1);
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    ~Bitmap();

    bool empty() const { return !surface_; }
    int width() const { return width_; }  // pixels
    int height() const { return height_; }
    double scale() const { return scale_; }
    float logicalWidth() const { return logicalWidth_; }
    float logicalHeight() const { return logicalHeight_; }
    int stride() const;
    const std::uint32_t* data() const;
    std::uint32_t* data();
    Argb pixel(int x, int y) const;  // straight alpha; 0 outside
    void setPixel(int x, int y, Argb colour);
    cairo_surface_t* surface() const { return surface_; }

private:
    cairo_surface_t* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    double scale_ = 1;
    float logicalWidth_ = 0, logicalHeight_ = 0;
};

// A pixel as the bitmap holds it (premultiplied) in straight alpha.
Argb straightArgb(std::uint32_t premultiplied);

// A decoded picture: one frame, or every frame of an animation with its delay.
struct Image {
    std::vector<Bitmap> frames;
    std::vector<int> delaysMs;
    int width() const { return frames.empty() ? 0 : static_cast<int>(frames[0].logicalWidth() + 0.5f); }
    int height() const { return frames.empty() ? 0 : static_cast<int>(frames[0].logicalHeight() + 0.5f); }
};
using ImagePtr = std::shared_ptr<const Image>;

// JPEG, PNG, BMP or GIF bytes; null when they are none of these.
ImagePtr LoadImageBytes(std::string_view bytes);
// The mean of red, green and blue over all pixels, as an RGB value.
Rgb meanColour(const Image& image);
std::string encodeJpeg(const Bitmap& bitmap, int quality = 90);
std::string encodePng(const Bitmap& bitmap);
// The picture drawn over a black side × side square and encoded as JPEG; empty when the bytes do
// not decode.
std::string squareJpeg(std::string_view bytes, int side);

enum FontStyle : int { FontRegular = 0, FontBold = 1, FontItalic = 2, FontUnderline = 4 };

class Font {
public:
    Font() = default;
    Font(const std::string& family, float sizePx, int style);
    const std::string& family() const { return family_; }
    float size() const { return size_; }
    int style() const { return style_; }
    PangoFontDescription* description() const { return description_.get(); }
    int height() const;  // line height in pixels
    bool valid() const { return description_ != nullptr; }

private:
    std::string family_;
    float size_ = 12;
    int style_ = 0;
    std::shared_ptr<PangoFontDescription> description_;
};

// The family of the default font: "宋体" when present, else a family with Chinese glyphs.
const std::string& defaultFontFamily();
bool fontFamilyExists(const std::string& family);
// A font in pixels; a family that does not exist falls back to the default family.
Font CreateFont(const std::string& family, float sizePx, int style = FontRegular);
std::string FontFamilyName(const Font& font);

enum class StringAlign { Near, Center, Far };
enum class StringTrimming { None, Character, Word, EllipsisCharacter, EllipsisWord, EllipsisPath };
enum class HotkeyPrefixMode { None, Show, Hide };
inline constexpr int StringFormatFlagsNoWrap = 0x1000;
inline constexpr int StringFormatFlagsLineLimit = 0x2000;

struct StringFormatData {
    int flags = 0;
    StringAlign align = StringAlign::Near;
    StringAlign lineAlign = StringAlign::Near;
    StringTrimming trimming = StringTrimming::Character;
    HotkeyPrefixMode hotkeyPrefix = HotkeyPrefixMode::None;
};

// A text layout format with the accessors the toolkit uses.
class Ex_StringFormat {
public:
    void Delete() { format_.reset(); }
    void Create(int flags = 0, int language = 0, bool owned = true);
    StringAlign Align(std::optional<StringAlign> value = std::nullopt);
    StringAlign LineAlign(std::optional<StringAlign> value = std::nullopt);
    StringTrimming Trimming(std::optional<StringTrimming> value = std::nullopt);
    HotkeyPrefixMode HotkeyPrefix(std::optional<HotkeyPrefixMode> value = std::nullopt);
    int Flags(std::optional<int> value = std::nullopt);
    const StringFormatData* Handle() const { return format_ ? &*format_ : nullptr; }

private:
    std::optional<StringFormatData> format_;
};

// Glyphs pango could not find for the text in this font (each would show as a box).
int unknownGlyphCount(const std::string& text, const Font& font);

// A path of lines and arcs (angles in degrees, clockwise, as the toolkit gives them).
class Path {
public:
    void addArc(float x, float y, float w, float h, float startDeg, float sweepDeg);
    void addRect(const RectF& rect);
    void addPolygon(const std::vector<std::pair<float, float>>& points);
    void close();

private:
    friend class Graphics;
    struct Op {
        enum Kind { Arc, Rect, Polygon, Close } kind;
        float a[6];
        std::vector<std::pair<float, float>> points;
    };
    std::vector<Op> ops_;
};

Path RoundRectPath(const RectF& rect, float arc);

// Draws in the target's logical units: on a scaled bitmap every shape is drawn at the bitmap's
// resolution, and text is laid out at the scaled font size so that its glyphs are hinted for the
// pixels they land on.
class Graphics {
public:
    explicit Graphics(Bitmap& bitmap);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    Bitmap& target() { return *target_; }
    void clear(Argb colour);
    // What is drawn within the clip at alpha / 255 of its opacity, in place and in one pass.
    void fadeAll(int alpha);
    // Clipping: intersect with a rectangle or a path; reset removes every clip.
    void clipRect(const RectF& rect);
    void clipPath(const Path& path);
    void resetClip();
    void save();
    void restore();

    void fillPath(const Path& path, Argb colour);
    void strokePath(const Path& path, Argb colour, float width = 1);
    void fillRect(const RectF& rect, Argb colour);
    void strokeRect(const RectF& rect, Argb colour, float width = 1, bool dashed = false);
    void fillLinearGradient(const RectF& fill, const RectF& brush, Argb from, Argb to, bool vertical);
    void line(Argb colour, float x1, float y1, float x2, float y2, float width = 1);
    // Draws a bitmap (or part of it) stretched into dest with an overall alpha (0–255).
    void drawBitmap(const Bitmap& bitmap, const RectF& dest, int alpha = 255);
    void drawBitmapPart(const Bitmap& bitmap, const RectF& dest, const RectF& source, int alpha = 255);
    // Copies pixels without blending.
    void copyBitmap(const Bitmap& bitmap, const RectF& area);
    void drawString(const std::string& text, const Font& font, Argb colour, const RectF& rect,
                    const StringFormatData* format);
    RectF measureString(const std::string& text, const Font& font, const RectF& layout,
                        const StringFormatData* format);
    cairo_t* context() const { return cairo_; }

private:
    void appendPath(const Path& path);
    // Makes the bitmap the source, its logical rectangle `source` filling `dest`.
    void setBitmapSource(const Bitmap& bitmap, const RectF& dest, const RectF& source);
    Bitmap* target_;
    double scale_;
    cairo_t* cairo_;
};

// A laid-out text for editing: caret positions, hit testing and the lines of a wrapped text.
// Byte indexes are into the UTF-8 text.
class TextLayout {
public:
    struct Line {
        int start;   // byte index of the first character
        int length;  // bytes, without the line break
        float y, height;
    };
    TextLayout(const std::string& text, const Font& font, float wrapWidth);  // wrapWidth <= 0: no wrap
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;
    RectF caretRect(int byteIndex) const;  // x, y, 0, line height
    int indexAt(float x, float y) const;   // the nearest caret position
    const std::vector<Line>& lines() const { return lines_; }
    float width() const { return width_; }
    float height() const { return height_; }
    void draw(Graphics& g, float x, float y, Argb colour) const;

private:
    Bitmap scratch_;
    PangoLayout* layout_ = nullptr;
    std::string text_;
    std::vector<Line> lines_;
    float width_ = 0, height_ = 0;
};

// The drawing primitives.
void FillRoundRect(Graphics& g, const RectF& rect, float arc, Argb colour);
void DrawRoundRect(Graphics& g, const RectF& rect, float arc, Argb colour, float width = 1);
void FillGradient(Graphics& g, const RectF& rect, Argb colour1, Argb colour2, int vertical);
// style 0 none, 1 sunken, 2 raised, 3 rectangle, 4 dashed rectangle; other values: an ARGB colour.
void DrawFrameRect(Graphics& g, const RectF& rect, std::uint32_t styleOrColour,
                   std::optional<Argb> colour = std::nullopt, float width = 1);
void DrawLine(Graphics& g, Argb colour, float x1, float y1, float x2, float y2, float width = 1);
// effect 3 glow, 4 outline; effectColour 0 picks white or black by the text colour.
void DrawText(Graphics& g, const RectF& rect, const std::string& text, const Font& font,
              Argb colour, const StringFormatData* format, int effect = 0, Argb effectColour = 0);
RectF MeasureText(Graphics& g, const std::string& text, const Font& font,
                  const StringFormatData* format, const RectF& layout);
void DrawImageAlpha(Graphics& g, const Image& image, const RectF& dest, int alpha, int frame = 0);
void DrawImagePart(Graphics& g, const Image& image, const RectF& dest, const RectF& source);

}  // namespace korvana
