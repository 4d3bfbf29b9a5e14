// Drawing helpers shared by the asset generator's pictures.
#pragma once

#include <cairo.h>

#include <string>

namespace assets {

constexpr double kPi = 3.14159265358979323846;

struct Colour {
    double r, g, b, a = 1;
};

// An ARGB image surface with its context; saved as PNG (with alpha) or JPEG (flattened).
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    // A file that cannot be written is reported on stderr and remembered for anySaveFailed().
    void savePng(const std::string& path);
    void saveJpeg(const std::string& path, int quality = 85);

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

bool anySaveFailed();

void rgba(cairo_t* cr, int r, int g, int b, int a);
void setColour(cairo_t* cr, Colour c);
Colour mix(Colour a, Colour b, double t);

// Fills the rows y0..y1 of a w-wide canvas with a top-to-bottom gradient.
void verticalBand(cairo_t* cr, double w, double y0, double y1, Colour top, Colour bottom);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A soft round glow: the colour at the centre fading to nothing at the radius.
void softGlow(cairo_t* cr, double cx, double cy, double radius, Colour colour);
// A four-pointed sparkle of the given half-size.
void sparkle(cairo_t* cr, double cx, double cy, double size);

// Text centred on (cx, cy) by its ink extents. The face is a family name ("DejaVu Sans Bold").
void centredText(cairo_t* cr, const std::string& text, double cx, double cy, double size,
                 const char* face = "DejaVu Sans Bold");
// White text with a dark halo around it, as the window's glowing labels look.
void haloText(cairo_t* cr, const std::string& text, double cx, double cy, double size, const char* face,
              double haloWidth);

// The face of every Chinese text in the pictures.
inline constexpr const char* kChineseFace = "WenQuanYi Micro Hei Bold";

}  // namespace assets
