// The pictures the window takes from the program itself decode at the sizes it lays them out in.
#include <gtest/gtest.h>

#include "platform/gfx/gfx.h"
#include "toolkit/toolkit.h"

namespace korvana {
namespace {

TEST(EmbeddedAssets, WindowPicturesDecodeAtTheirSizes) {
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {
        {"background.jpg", 800, 500},      {"default_preview.jpg", 1920, 1200}, {"hero_placeholder.png", 50, 50},
        {"icon.png", 48, 48},              {"tile_1.png", 120, 120},            {"tile_2.png", 120, 120},
        {"tile_3.png", 120, 120},          {"tile_4.png", 120, 120},            {"tile_5.png", 120, 120},
        {"tile_6.png", 120, 120},          {"tile_7.png", 120, 120},            {"tile_8.png", 120, 120},
        {"tile_9.png", 120, 120},
    };
    for (const Case& c : cases) {
        const ImagePtr image = LoadImageBytes(embeddedAsset(c.name));
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->width(), c.width) << c.name;
        EXPECT_EQ(image->height(), c.height) << c.name;
    }
    EXPECT_TRUE(embeddedAsset("hicolor/16.png").empty());  // the desktop's sizes are installed, not embedded
}

}  // namespace
}  // namespace korvana
