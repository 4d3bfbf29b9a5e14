/*
 * Draws a preview in memory and returns it as JPEG bytes. The item's tile and number alone fix the
 * background colours and the places of the rings, so the same look gives the same design each
 * time. The layers go on from back to front: gradient, rings, then text with its shadow.
 */
#include "demo/demo_pictures.h"

#include <cmath>

#include "platform/gfx/gfx.h"

namespace korvana {
namespace {

// Hue, saturation and value (each 0..1) to an opaque colour.
Argb fromHsv(double h, double s, double v) {
    // i is the sector of the colour wheel, 0 to 5, and f the position within it: a hue of 0.788
    // gives 4.728, so sector 4 and f 0.728.
    const double i = std::floor(h * 6), f = h * 6 - i;
    const double p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    double r = v, g = t, b = p;
    // Sector 0 keeps the starting values; the remainder also sends a hue of exactly 1 there, back
    // to red.
    switch (static_cast<int>(i) % 6) {
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: break;
    }
    return argb(255, static_cast<int>(r * 255), static_cast<int>(g * 255), static_cast<int>(b * 255));
}

// White text with a soft dark shadow, centred in rect.
void shadowedText(Graphics& g, const std::string& text, const Font& font, const RectF& rect) {
    StringFormatData centred;
    centred.align = StringAlign::Center;
    centred.lineAlign = StringAlign::Center;
    centred.flags = StringFormatFlagsNoWrap;
    // The shadow goes first, two pixels right and down, so that the white text covers it.
    g.drawString(text, font, argb(110, 0, 0, 0), {rect.x + 2, rect.y + 2, rect.w, rect.h}, &centred);
    g.drawString(text, font, argb(255, 255, 255, 255), rect, &centred);
}

}  // namespace

std::string demoPreviewJpeg(const PreviewLook& look) {
    const int w = look.small ? 128 : 552, h = look.small ? 128 : 336;
    // The golden ratio spreads neighbouring items far apart on the colour wheel.
    const double hue = std::fmod(look.tile * 0.13 + look.number * 0.618034, 1.0);
    Bitmap bitmap(w, h);
    Graphics g(bitmap);
    const RectF all{0, 0, static_cast<float>(w), static_cast<float>(h)};
    g.fillLinearGradient(all, all, fromHsv(hue, 0.55, 0.80), fromHsv(std::fmod(hue + 0.08, 1.0), 0.70, 0.32), true);
    // a few translucent rings whose places follow the item's number
    for (int ring = 0; ring < 3; ++ring) {
        // The rings measure 0.5, 0.75 and 1 times the height: 168, 252 and 336 pixels on the large
        // picture.
        const float size = static_cast<float>(h) * (0.5f + 0.25f * ring);
        const float x = static_cast<float>(w) * static_cast<float>(std::fmod(look.number * 0.37 + ring * 0.29, 1.0));
        const float y = static_cast<float>(h) * static_cast<float>(std::fmod(look.number * 0.23 + ring * 0.41, 1.0));
        // x and y are centres, hence the half size taken off; a ring may run past the picture's
        // edge.
        DrawRoundRect(g, {x - size / 2, y - size / 2, size, size}, size, argb(60, 255, 255, 255),
                      look.small ? 2.0f : 6.0f);
    }
    const std::string& family = defaultFontFamily();
    if (look.small) {
        // Frame and text box are both centred on (64, 64), the middle of the icon, which shows no
        // heading.
        DrawRoundRect(g, {6, 6, 116, 116}, 18, argb(230, 255, 255, 255), 5);
        shadowedText(g, std::string(look.name), CreateFont(family, 17, FontBold), {8, 40, 112, 48});
    } else {
        std::string heading(look.heading);
        if (look.count > 1) heading += "  " + std::to_string(look.number) + "/" + std::to_string(look.count);
        shadowedText(g, heading, CreateFont(family, 18), {0, 20, all.w, 30});
        shadowedText(g, std::string(look.name), CreateFont(family, 40, FontBold), {0, 128, all.w, 80});
        shadowedText(g, "Korvana 演示", CreateFont(family, 15), {0, 290, all.w, 26});
    }
    return encodeJpeg(bitmap, 85);
}

}  // namespace korvana
