#pragma once
// The demo's preview pictures, drawn by our code: each item's name on a design of its own colour,
// so that stepping through a category visibly changes the preview frame.
#include <string>
#include <string_view>

namespace korvana {

struct PreviewLook {
    std::string_view heading;  // the category's name, small at the top
    std::string_view name;     // the item's name, large in the middle
    int number = 0;            // 1-based place in the list, and the list's length
    int count = 0;
    int tile = 0;              // the category's tile, which shifts the colours per category
    bool small = false;        // a 128 x 128 icon (skill borders stand centred); else 552 x 336
};

// JPEG bytes; empty when the picture could not be encoded.
std::string demoPreviewJpeg(const PreviewLook& look);

}  // namespace korvana
