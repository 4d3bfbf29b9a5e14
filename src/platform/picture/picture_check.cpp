#include "platform/picture/picture_check.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <iterator>

namespace korvana {

bool isUsablePicture(std::string_view bytes) {
    // stb reads more kinds (PSD, TGA, HDR, ...) than a preview may be.
    static constexpr std::string_view kSignatures[] = {"BM", "\xFF\xD8\xFF", "\x89PNG", "GIF8"};
    const bool known = std::any_of(std::begin(kSignatures), std::end(kSignatures),
                                   [&](std::string_view signature) { return bytes.starts_with(signature); });
    if (!known || bytes.size() > INT_MAX) return false;
    int width = 0, height = 0, channels = 0;
    // The first frame decoded whole: a header alone does not make a picture.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                            &width, &height, &channels, 4);
    if (!pixels) return false;
    stbi_image_free(pixels);
    return width > 0 && height > 0;
}

}  // namespace korvana
