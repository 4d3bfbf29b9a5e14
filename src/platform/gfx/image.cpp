/*
 * Decodes image files held in memory into Bitmaps and encodes Bitmaps as JPEG or PNG, using the
 * stb libraries. The stb side works in straight RGBA bytes and the Bitmap side in premultiplied
 * 32-bit ARGB, so bitmapFromRgba converts on the way in and rgbaOf on the way out. An animated GIF
 * yields a bitmap and a delay for each frame. Data that cannot be decoded gives a null image, and
 * an empty bitmap encodes to an empty string.
 */
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cairo.h>

#include "platform/gfx/gfx.h"

namespace korvana {

namespace {

Bitmap bitmapFromRgba(const unsigned char* rgba, int width, int height) {
    Bitmap bitmap(width, height);
    if (bitmap.empty()) return bitmap;
    std::uint32_t* out = bitmap.data();
    // Stride is in bytes and may exceed the width, so rows are stepped by this count of pixels,
    // not by width.
    int pitch = bitmap.stride() / 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = rgba + (static_cast<size_t>(y) * width + x) * 4;
            std::uint32_t a = p[3];
            // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 =
            // 100.
            auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            out[static_cast<size_t>(y) * pitch + x] =
                (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
        }
    }
    // Cairo must be told that its memory was written directly, or it may go on using stale
    // contents.
    cairo_surface_mark_dirty(bitmap.surface());
    return bitmap;
}

std::vector<unsigned char> rgbaOf(const Bitmap& bitmap, int channels) {
    std::vector<unsigned char> out;
    out.reserve(static_cast<size_t>(bitmap.width()) * bitmap.height() * channels);
    // Row by row over the surface's memory: one flush instead of one per pixel.
    const std::uint32_t* pixels = bitmap.data();
    const auto rowLength = static_cast<size_t>(bitmap.stride() / 4);
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint32_t* row = pixels + static_cast<size_t>(y) * rowLength;
        for (int x = 0; x < bitmap.width(); ++x) {
            const Argb p = straightArgb(row[x]);
            out.push_back(static_cast<unsigned char>((p >> 16) & 255));
            out.push_back(static_cast<unsigned char>((p >> 8) & 255));
            out.push_back(static_cast<unsigned char>(p & 255));
            // With 3 channels alpha is dropped, not blended: a half transparent red comes out as
            // full red.
            if (channels == 4) out.push_back(static_cast<unsigned char>(p >> 24));
        }
    }
    return out;
}

void appendBytes(void* context, void* data, int size) {
    // The stb writers hand over their output in pieces, so each call appends to the string passed
    // as context.
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

ImagePtr LoadImageBytes(std::string_view bytes) {
    // The length goes to stb as an int, so larger inputs are turned away before the cast.
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return nullptr;
    auto image = std::make_shared<Image>();
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, frames = 0, channels = 0;
    if (bytes.substr(0, 4) == "GIF8") {
        int* delays = nullptr;
        stbi_uc* pixels = stbi_load_gif_from_memory(data, length, &delays, &width, &height, &frames, &channels, 4);
        if (!pixels) return nullptr;
        for (int i = 0; i < frames; ++i) {
            // All frames lie back to back in one buffer: for 10 by 10 pixels the second starts at
            // byte 400. The cast comes first so that the product is computed in size_t.
            image->frames.push_back(bitmapFromRgba(pixels + static_cast<size_t>(i) * width * height * 4, width, height));
            image->delaysMs.push_back(delays ? delays[i] : 0);
        }
        stbi_image_free(pixels);
        stbi_image_free(delays);
    } else {
        // The 4 asks for RGBA whatever the file holds; channels only reports the file's own count.
        stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
        if (!pixels) return nullptr;
        image->frames.push_back(bitmapFromRgba(pixels, width, height));
        image->delaysMs.push_back(0);
        stbi_image_free(pixels);
    }
    if (image->frames.empty() || image->frames[0].empty()) return nullptr;
    return image;
}

Rgb meanColour(const Image& image) {
    // Also keeps n below from being 0.
    if (image.frames.empty() || image.frames[0].empty()) return 0;
    const Bitmap& bitmap = image.frames[0];
    std::uint64_t r = 0, g = 0, b = 0;
    const int rowLength = bitmap.stride() / 4;
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint32_t* row = bitmap.data() + static_cast<size_t>(y) * rowLength;
        for (int x = 0; x < bitmap.width(); ++x) {
            // Opaque pixels (every pixel of a JPEG) are stored as they are.
            const Argb p = row[x] >> 24 == 255 ? row[x] : straightArgb(row[x]);
            r += (p >> 16) & 255;
            g += (p >> 8) & 255;
            b += p & 255;
        }
    }
    std::uint64_t n = static_cast<std::uint64_t>(bitmap.width()) * bitmap.height();
    return makeRgb(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
}

std::string encodeJpeg(const Bitmap& bitmap, int quality) {
    std::string out;
    if (bitmap.empty()) return out;
    std::vector<unsigned char> rgb = rgbaOf(bitmap, 3);
    stbi_write_jpg_to_func(appendBytes, &out, bitmap.width(), bitmap.height(), 3, rgb.data(), quality);
    return out;
}

// The picture is stretched to the square, so its proportions are not kept.
std::string squareJpeg(std::string_view bytes, int side) {
    const ImagePtr image = LoadImageBytes(bytes);
    if (!image || image->frames.empty()) return {};
    Bitmap square(side, side);
    {
        Graphics g(square);
        // JPEG has no alpha, so transparent parts need an opaque ground and come out black.
        g.clear(argb(255, 0, 0, 0));
        g.drawBitmap(image->frames[0], {0, 0, static_cast<float>(side), static_cast<float>(side)});
    }
    return encodeJpeg(square);
}

std::string encodePng(const Bitmap& bitmap) {
    std::string out;
    if (bitmap.empty()) return out;
    std::vector<unsigned char> rgba = rgbaOf(bitmap, 4);
    // The last argument is the row length in bytes; rgbaOf leaves no padding between rows.
    stbi_write_png_to_func(appendBytes, &out, bitmap.width(), bitmap.height(), 4, rgba.data(), bitmap.width() * 4);
    return out;
}

}  // namespace korvana
