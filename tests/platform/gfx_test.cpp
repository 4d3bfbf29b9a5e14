/*
 * Renders into small in-memory bitmaps and compares the pixels read back, covering colour
 * conversion, drawing, text measuring and image coding. Drawing goes through a Graphics attached
 * to a Bitmap and takes layout units, while pixel() counts real pixels, so the two differ once a
 * bitmap has a scale other than 1. Results are compared exactly where they are fully determined,
 * and with a tolerance where antialiasing, JPEG loss or glyph sizing shifts them. The image tests
 * pass encoded bytes to LoadImageBytes, whose result is checked before its frames are read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/gfx.h"

namespace korvana {
namespace {

// A full alpha of 255 comes out as 254, so opaque white has 0xFE in its top byte, and leaving the
// alpha out gives the same. The smaller alphas tried, 0 and 100 (0x64), pass unchanged.
TEST(GfxColour, MakeArgb) {
    const Rgb white = makeRgb(255, 255, 255);
    EXPECT_EQ(MakeArgb(white, 255), 0xFEFFFFFFu);
    EXPECT_EQ(MakeArgb(white), 0xFEFFFFFFu);
    EXPECT_EQ(alphaOf(MakeArgb(white, 0)), 0);
    EXPECT_EQ(MakeArgb(makeRgb(1, 2, 3), 100), 0x64010203u);  // RGB values keep red in the low byte
}

TEST(GfxColour, IsDarkColour) {
    struct Case {
        Argb colour;
        bool dark;
    };
    // The two greys pin the threshold between 191 and 192. Yellow must be light although the plain
    // mean of its channels is 170, and red dark although its largest channel is 255, so at this
    // threshold neither the mean nor the maximum would give these answers.
    const Case cases[] = {{argb(255, 191, 191, 191), true},  {argb(255, 192, 192, 192), false},
                          {argb(255, 0, 0, 255), true},      {argb(255, 255, 255, 0), false},
                          {argb(0, 0, 0, 0), true},          {argb(255, 255, 0, 0), true}};
    for (const Case& c : cases) EXPECT_EQ(IsDarkColour(c.colour), c.dark) << std::hex << c.colour;
}

TEST(GfxDrawing, RoundRectFillLeavesTheCornersClear) {
    Bitmap bitmap(40, 30);
    Graphics g(bitmap);
    // The rectangle is one less than the bitmap each way, which puts its right and bottom edges on
    // the centres of column 39 and row 29.
    FillRoundRect(g, {0, 0, 39, 29}, 12, argb(255, 10, 20, 30));
    EXPECT_EQ(alphaOf(bitmap.pixel(0, 0)), 0);
    EXPECT_EQ(alphaOf(bitmap.pixel(39, 29)), 0);
    EXPECT_EQ(bitmap.pixel(20, 15), argb(255, 10, 20, 30));
    EXPECT_EQ(bitmap.pixel(20, 1), argb(255, 10, 20, 30));
    // integer coordinates are pixel centres: the outermost rows are half covered
    EXPECT_NEAR(alphaOf(bitmap.pixel(20, 0)), 128, 16);
}

TEST(GfxDrawing, FrameStyles) {
    Bitmap none(20, 20), plain(20, 20);
    {
        Graphics g(none);
        DrawFrameRect(g, {0, 0, 20, 20}, 0);
    }
    {
        Graphics g(plain);
        DrawFrameRect(g, {0, 0, 20, 20}, 3);
    }
    EXPECT_EQ(none.pixel(0, 10), 0u);
    EXPECT_EQ(plain.pixel(0, 10), argb(255, 100, 100, 100));
    // The rectangle ends at 20, yet its right line lies on column 19, so the frame stays inside
    // the rectangle it is given.
    EXPECT_EQ(plain.pixel(19, 10), argb(255, 100, 100, 100));
    EXPECT_EQ(plain.pixel(10, 10), 0u);
}

TEST(GfxDrawing, GradientRunsFromFirstToSecondColour) {
    Bitmap bitmap(10, 101);
    Graphics g(bitmap);
    // With 1 as the last argument the colours change from top to bottom. Row 2 of 101 is about 2%
    // of the way down, which leaves red near 249, so a limit of 240 allows for rounding; row 98
    // mirrors this for blue.
    FillGradient(g, {0, 0, 10, 101}, argb(255, 255, 0, 0), argb(255, 0, 0, 255), 1);
    EXPECT_GT((bitmap.pixel(5, 2) >> 16) & 0xFF, 240u);
    EXPECT_GT(bitmap.pixel(5, 98) & 0xFF, 240u);
}

// Fading in place gives what painting a copy at that alpha onto nothing gives, at every scale.
TEST(GfxDrawing, FadeAllMatchesACopyPaintedAtThatAlpha) {
    for (double scale : {1.0, 2.0}) {
        // At scale 2 these are 8 pixels wide while the rectangles below stay in layout units. The
        // fourth unit is left unpainted and then covers pixels 6 and 7.
        Bitmap faded(4, 1, scale), painted(4, 1, scale);
        {
            Graphics g(faded);
            g.fillRect({0, 0, 1, 1}, argb(255, 200, 100, 50));
            g.fillRect({1, 0, 1, 1}, argb(128, 255, 0, 10));
            g.fillRect({2, 0, 1, 1}, argb(254, 3, 250, 128));
            // This has to be taken before fadeAll changes the bitmap in place, or the second route
            // would fade the pixels twice.
            const Bitmap copy = faded;
            g.fadeAll(254);
            Graphics p(painted);
            p.drawBitmap(copy, {0, 0, 4, 1}, 254);
        }
        for (int x = 0; x < faded.width(); ++x) EXPECT_EQ(faded.pixel(x, 0), painted.pixel(x, 0)) << scale << " " << x;
        EXPECT_EQ(alphaOf(faded.pixel(0, 0)), 254);
        EXPECT_EQ(faded.pixel(faded.width() - 1, 0), 0u);  // nothing stays nothing
    }
}

TEST(GfxText, ProgramTextsRenderWithRealGlyphs) {
    Font song = CreateFont("宋体", 12);
    // family() names the family CreateFont settled on, which is the default one when the requested
    // family is missing, so the glyph counts below apply to whichever font is really used.
    EXPECT_TRUE(fontFamilyExists(song.family()));
    for (const char* text : {"提示：", "确认", "取消", "是(&Y)", "否(&N)", "忽略", "重试", "放弃", "剪切(&T)", "复制(&C)",
                             "粘贴(&P)", "全部选择(&A)", "请拖入您的美化包", "挂载项名称", "挂载状态", "美化项", "备注时间",
                             "首页", "美化", "工具", "设置", "启动游戏", "快速重置", "双击打开大区列表", "是否自动检测更新",
                             "下载完整美化包", "删除已安装美化包", "恢复环境", "美化包补丁", "设置游戏路径", "出现重复",
                             "替换已有的美化包？", "已替换美化包：", "筛选：（没有相符的美化包，Esc 清除）"})
        EXPECT_EQ(unknownGlyphCount(text, song), 0) << text;
}

TEST(GfxText, MissingFamilyFallsBackToTheDefault) {
    EXPECT_EQ(CreateFont("没有这种字体", 12).family(), defaultFontFamily());
    EXPECT_EQ(FontFamilyName(CreateFont(defaultFontFamily(), 15)), defaultFontFamily());
}

TEST(GfxText, HotkeyPrefixIsNotShownAsAnAmpersand) {
    Bitmap scratch(1, 1);
    Graphics g(scratch);
    Font font = CreateFont("宋体", 12);
    StringFormatData prefix;
    prefix.hotkeyPrefix = HotkeyPrefixMode::Show;
    // The empty rectangle sets no width limit, so the three measurements differ only by what
    // becomes of the ampersand.
    float withPrefix = MeasureText(g, "是(&Y)", font, &prefix, {}).w;
    float plain = MeasureText(g, "是(Y)", font, nullptr, {}).w;
    float raw = MeasureText(g, "是(&Y)", font, nullptr, {}).w;
    EXPECT_FLOAT_EQ(withPrefix, plain);
    // Shows that an ampersand has a width of its own, so the equality above can only come from
    // leaving it out.
    EXPECT_GT(raw, plain);
}

TEST(GfxText, EllipsisKeepsALongLineInsideItsWidth) {
    Bitmap scratch(1, 1);
    Graphics g(scratch);
    Font font = CreateFont("宋体", 12);
    StringFormatData format;
    format.flags = StringFormatFlagsNoWrap;
    format.trimming = StringTrimming::EllipsisCharacter;
    std::string longText(200, 'w');
    EXPECT_LE(MeasureText(g, longText, font, &format, {0, 0, 100, 20}).w, 100);
    // Without trimming the same text is wider than 100, which proves that the limit above had
    // something to cut.
    EXPECT_GT(MeasureText(g, longText, font, nullptr, {}).w, 100);
}

TEST(GfxScaled, ShapesAndBitmapsLandOnTheScaledPixelsWhole) {
    for (double scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        Bitmap target(40, 30, scale);
        ASSERT_EQ(target.width(), std::lround(40 * scale));
        // Sizes round to the nearest pixel with halves going up: 30 at scale 1.25 is 37.5 and
        // gives 38 rows.
        ASSERT_EQ(target.height(), std::lround(30 * scale));
        EXPECT_EQ(target.logicalWidth(), 40);
        // A bitmap of the same scale drawn at a place that falls between pixels: every pixel is
        // either covered or not, and the covered ones span the place's rounded pixel edges.
        Bitmap part(10, 10, scale);
        {
            Graphics g(part);
            g.clear(argb(255, 255, 0, 0));
        }
        {
            Graphics g(target);
            g.drawBitmap(part, {3, 3, 10, 10});
        }
        int covered = 0, partly = 0;
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x) {
                const int alpha = alphaOf(target.pixel(x, y));
                covered += alpha == 255;
                partly += alpha > 0 && alpha < 255;
            }
        EXPECT_EQ(partly, 0);
        // The two edges are rounded separately, not the size. At scale 1.25 they are 3.75 and
        // 16.25, which round to 4 and 16, so the span is 12 and 144 pixels are covered, although
        // the part itself is 13 pixels wide.
        const long span = std::lround(std::round(13 * scale) - std::round(3 * scale));
        EXPECT_EQ(covered, span * span);
        // A layout rectangle fills scale × its size in pixels.
        Bitmap square(20, 20, scale);
        {
            Graphics g(square);
            g.fillRect({4, 4, 8, 8}, argb(255, 0, 0, 255));
        }
        // Multiples of 4 land on whole pixels at each of these scales: at 1.25 the square runs
        // from 5 up to 15, so pixels 5 and 14 must be full. The clear samples at 16 and 3 leave
        // one unchecked pixel beyond each edge.
        EXPECT_EQ(alphaOf(square.pixel(static_cast<int>(4 * scale), static_cast<int>(4 * scale))), 255);
        EXPECT_EQ(alphaOf(square.pixel(static_cast<int>(12 * scale) - 1, static_cast<int>(12 * scale) - 1)), 255);
        EXPECT_EQ(alphaOf(square.pixel(static_cast<int>(12 * scale) + 1, static_cast<int>(8 * scale))), 0);
        EXPECT_EQ(alphaOf(square.pixel(static_cast<int>(4 * scale) - 2, static_cast<int>(8 * scale))), 0);
    }
}

TEST(GfxScaled, TextMeasuresAboutTheSameInLayoutUnitsAtEveryScale) {
    const Font font = CreateFont(defaultFontFamily(), 15);
    Bitmap single(1, 1);
    Graphics g1(single);
    const RectF base = g1.measureString("检测更新 Korvana", font, {0, 0, 0, 0}, nullptr);
    // A base width near zero would let the tolerance of 2 below pass for almost no text at all.
    ASSERT_GT(base.w, 50);
    for (double scale : {1.5, 2.0, 3.0}) {
        Bitmap scaled(1, 1, scale);
        Graphics g(scaled);
        const RectF box = g.measureString("检测更新 Korvana", font, {0, 0, 0, 0}, nullptr);
        EXPECT_NEAR(box.w, base.w, 2) << scale;
        EXPECT_NEAR(box.h, base.h, 2) << scale;
    }
}

TEST(GfxImage, PngRoundTripAndMeanColour) {
    Bitmap bitmap(4, 2);
    for (int x = 0; x < 4; ++x) {
        bitmap.setPixel(x, 0, argb(255, 200, 0, 0));
        bitmap.setPixel(x, 1, argb(255, 0, 0, 100));
    }
    ImagePtr image = LoadImageBytes(encodePng(bitmap));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 4);
    EXPECT_EQ(image->frames[0].pixel(3, 1), argb(255, 0, 0, 100));
    // Half the pixels have red 200 and the other half blue 100, so the means over all eight are
    // 100 and 50.
    EXPECT_EQ(meanColour(*image), makeRgb(100, 0, 50));
}

TEST(GfxImage, JpegEncodesAndDecodes) {
    Bitmap bitmap(16, 16);
    Graphics g(bitmap);
    g.clear(argb(255, 30, 160, 90));
    ImagePtr image = LoadImageBytes(encodeJpeg(bitmap));
    ASSERT_TRUE(image);
    Argb p = image->frames[0].pixel(8, 8);
    // JPEG is lossy, so the green channel may stray a little from 160.
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 160, 6);
}

TEST(GfxImage, GifKeepsEveryFrameAndItsDelay) {
    const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
                                 0xFF, 0, 0, 0, 0, 0xFF,                                           // red, blue
                                 0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,  // frame 1: 10/100 s
                                 2, 2, 0x44, 1, 0,                                                  // pixel 0
                                 0x21, 0xF9, 4, 0, 20, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,  // frame 2: 20/100 s
                                 2, 2, 0x4C, 1, 0,                                                  // pixel 1
                                 0x3B};
    // The length is passed explicitly because the data holds zero bytes, and a view built from the
    // pointer alone would stop at the first of them.
    ImagePtr image = LoadImageBytes(std::string_view(reinterpret_cast<const char*>(gif), sizeof gif));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->frames.size(), 2u);
    EXPECT_EQ(image->delaysMs, (std::vector<int>{100, 200}));
    EXPECT_EQ(image->frames[0].pixel(0, 0), argb(255, 255, 0, 0));
    EXPECT_EQ(image->frames[1].pixel(0, 0), argb(255, 0, 0, 255));
}

TEST(GfxImage, GarbageIsNoImage) {
    EXPECT_FALSE(LoadImageBytes("not an image"));
    EXPECT_FALSE(LoadImageBytes(""));
    // An unreadable picture is reported as an empty string, not as an empty JPEG.
    EXPECT_EQ(squareJpeg("not an image", 50), "");
}

TEST(GfxImage, SquareJpegStretchesThePictureOverTheSquare) {
    Bitmap wide(120, 30);  // left half red, right half blue
    {
        Graphics g(wide);
        g.clear(argb(255, 0, 0, 255));
        g.fillRect({0, 0, 60, 30}, argb(255, 255, 0, 0));
    }
    // Keeping the 4:1 shape would give a band only 12.5 pixels high in a square of 50. Rows 45 and
    // 5 lie outside such a band, and columns 10 and 40 lie on either side of the seam, which moves
    // from 60 to 25.
    ImagePtr square = LoadImageBytes(squareJpeg(encodePng(wide), 50));
    ASSERT_TRUE(square);
    EXPECT_EQ(square->width(), 50);
    EXPECT_EQ(square->height(), 50);
    EXPECT_GT((square->frames[0].pixel(10, 45) >> 16) & 0xFF, 200u);  // red reaches the bottom left
    EXPECT_GT(square->frames[0].pixel(40, 5) & 0xFF, 200u);           // blue the top right
}

}  // namespace
}  // namespace korvana
