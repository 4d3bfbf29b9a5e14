/*
 * Holds pixels in cairo image surfaces and converts between straight-alpha colours and the
 * premultiplied form that cairo stores. Copies and moves carry the surface, the pixel size, the
 * logical size and the scale together. Raw access goes through data(), which first flushes pending
 * cairo drawing; whoever writes through it must mark the surface dirty afterwards, as setPixel and
 * the copies do. Without a surface, pixel gives 0 and setPixel does nothing.
 */
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/gfx/gfx.h"

namespace korvana {

// Red sits in the low byte of the input and in the third byte of the result: 0x0000FF without
// alpha gives 0xFEFF0000.
Argb MakeArgb(Rgb colour, std::optional<int> alpha) {
    int a = alpha ? std::clamp(*alpha, 0, 255) : 254;
    if (a == 255) a = 254;
    int r = colour & 255, g = (colour >> 8) & 255, b = (colour >> 16) & 255;
    return argb(a, r, g, b);
}

// Weighs the channels by perceived brightness and ignores alpha. The limit of 192 is high: pure
// green scores about 150 and counts as dark, yellow about 226 and does not.
bool IsDarkColour(Argb colour) {
    double r = (colour >> 16) & 255, g = (colour >> 8) & 255, b = colour & 255;
    return 0.299 * r + 0.587 * g + 0.114 * b < 192;
}

// The pixel size is the logical size times the scale, rounded: 101 at 1.5 gives 152 pixels, while
// the logical width stays 101. Negative sizes count as 0.
Bitmap::Bitmap(int width, int height, double scale)
    : width_(static_cast<int>(std::lround(std::max(width, 0) * scale))),
      height_(static_cast<int>(std::lround(std::max(height, 0) * scale))),
      scale_(scale),
      logicalWidth_(static_cast<float>(std::max(width, 0))),
      logicalHeight_(static_cast<float>(std::max(height, 0))) {
    if (width_ == 0 || height_ == 0) return;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    // On failure cairo returns an error surface, not null, so it is released here and the bitmap
    // becomes empty.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        width_ = height_ = 0;
    }
}

// The other's size is already in pixels, so the surface is made at scale 1 and the real scale and
// logical size are set afterwards.
Bitmap::Bitmap(const Bitmap& other) : Bitmap(other.width_, other.height_) {
    scale_ = other.scale_;
    logicalWidth_ = other.logicalWidth_;
    logicalHeight_ = other.logicalHeight_;
    if (!surface_) return;
    cairo_surface_flush(other.surface_);
    std::memcpy(data(), other.data(), static_cast<size_t>(stride()) * height_);
    cairo_surface_mark_dirty(surface_);
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this == &other) return *this;
    // The temporary makes this a move assignment, which releases the old surface.
    if (!surface_ || !other.surface_ || width_ != other.width_ || height_ != other.height_) {
        *this = Bitmap(other);
        return *this;
    }
    // Same size: the pixels are copied into this bitmap's own memory, without a new surface.
    scale_ = other.scale_;
    logicalWidth_ = other.logicalWidth_;
    logicalHeight_ = other.logicalHeight_;
    cairo_surface_flush(other.surface_);
    std::memcpy(data(), other.data(), static_cast<size_t>(stride()) * height_);
    cairo_surface_mark_dirty(surface_);
    return *this;
}

Bitmap::Bitmap(Bitmap&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      scale_(std::exchange(other.scale_, 1)),
      logicalWidth_(std::exchange(other.logicalWidth_, 0)),
      logicalHeight_(std::exchange(other.logicalHeight_, 0)) {}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    if (this != &other) {
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = std::exchange(other.surface_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        scale_ = std::exchange(other.scale_, 1);
        logicalWidth_ = std::exchange(other.logicalWidth_, 0);
        logicalHeight_ = std::exchange(other.logicalHeight_, 0);
    }
    return *this;
}

Bitmap::~Bitmap() {
    if (surface_) cairo_surface_destroy(surface_);
}

int Bitmap::stride() const { return surface_ ? cairo_image_surface_get_stride(surface_) : 0; }

const std::uint32_t* Bitmap::data() const {
    if (!surface_) return nullptr;
    cairo_surface_flush(surface_);
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface_));
}

std::uint32_t* Bitmap::data() {
    if (!surface_) return nullptr;
    cairo_surface_flush(surface_);
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_));
}

Argb Bitmap::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return straightArgb(data()[static_cast<size_t>(y) * (stride() / 4) + x]);
}

// Undoes the multiplication with rounding: 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128.
// Alpha 0 holds no colour and would divide by zero.
Argb straightArgb(std::uint32_t premultiplied) {
    const std::uint32_t p = premultiplied, a = p >> 24;
    if (a == 0) return 0;
    auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
}

void Bitmap::setPixel(int x, int y, Argb colour) {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint32_t a = colour >> 24;
    auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    std::uint32_t p = (a << 24) | (pre((colour >> 16) & 255) << 16) |
                      (pre((colour >> 8) & 255) << 8) | pre(colour & 255);
    // The stride is in bytes and may exceed the row's width, so it is divided by 4 to step in
    // pixels.
    data()[static_cast<size_t>(y) * (stride() / 4) + x] = p;
    cairo_surface_mark_dirty(surface_);
}

}  // namespace korvana
