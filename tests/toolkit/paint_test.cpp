/*
 * Checks what windows and controls really paint, by reading pixels, opacity, present counts and
 * the clock from the host. The tests attach a window with a background colour or a picture made on
 * the spot, show it, and then look at chosen points. They also cover how long decoded pictures and
 * control bitmaps are held, and the frames of the show and close effects.
 */
#include "toolkit/label.h"
#include "toolkit/text_control.h"
#include "toolkit/toolkit_fixture.h"

namespace korvana::test {
namespace {

// A picture of one colour, as file bytes.
std::string solidPicture(int w, int h, Argb colour) {
    // The picture is encoded to PNG, so a window given it has to decode it like a picture from a
    // file.
    Bitmap bitmap(w, h);
    Graphics g(bitmap);
    g.clear(colour);
    return encodePng(bitmap);
}

class PaintTest : public ToolkitTest {
protected:
    WindowId plainWindow(Ex_Window& window, AttachOptions options, int w = 300, int h = 200) {
        WindowSetup setup;
        setup.rect = {0, 0, w, h};
        WindowId id = host->createWindow(setup);
        // A window without flags of its own gets an explicit 0, so Attach does not see them as not
        // given.
        if (!options.flags) options.flags = 0;
        window.Attach(id, options);
        // Effect 0 shows the window without an animation, so it is painted when the test goes on.
        window.ShowAnimated(0);
        return id;
    }
};

TEST_F(PaintTest, ThemeColourIsTheImagesMeanUnlessAColourIsGiven) {
    Ex_Window byImage, byColour;
    // In a picture of one colour the mean is that colour, which makes the expected value exact.
    plainWindow(byImage, {.backgroundImage = solidPicture(20, 10, argb(255, 200, 100, 50))});
    EXPECT_EQ(byImage.themeColour(), makeRgb(200, 100, 50));
    plainWindow(byColour, {.backgroundImage = solidPicture(20, 10, argb(255, 200, 100, 50)),
                           .backgroundColour = makeRgb(1, 2, 3)});
    EXPECT_EQ(byColour.themeColour(), makeRgb(1, 2, 3));
}

TEST_F(PaintTest, ABackgroundDecodedBeforehandIsUsedAndItsBytesAreNotDecodedAgain) {
    Ex_Window window;
    // The decoded picture is green while the bytes below are orange, so the theme colour tells
    // which of the two was used.
    ImagePtr decoded = LoadImageBytes(solidPicture(20, 10, argb(255, 10, 200, 30)));
    ASSERT_TRUE(decoded);
    // A weak pointer watches the picture without keeping it alive. The test moves its own pointer
    // away, so a picture still alive afterwards would be held by the window.
    const std::weak_ptr<const Image> handedOver = decoded;
    plainWindow(window, {.backgroundImage = solidPicture(20, 10, argb(255, 200, 100, 50)),
                         .decodedBackground = std::move(decoded)});
    EXPECT_EQ(window.themeColour(), makeRgb(10, 200, 30));
    EXPECT_TRUE(handedOver.expired());  // drawn, and let go
}

// The decoded picture goes once drawn: a new size, and a window of its skin, decode its bytes.
TEST_F(PaintTest, ABackgroundLetGoAfterDrawingIsDrawnAgainForANewSizeAndForItsSkin) {
    // Red on the left and blue on the right show not only that the picture is drawn but that it is
    // stretched over the whole width.
    Bitmap halves(20, 10);
    {
        Graphics g(halves);
        g.fillRect({0, 0, 10, 10}, argb(255, 220, 0, 0));
        g.fillRect({10, 0, 10, 10}, argb(255, 0, 0, 220));
    }
    const auto redLeftBlueRight = [&](WindowId id, int w, int h, const char* which) {
        SCOPED_TRACE(which);
        // The samples are taken at a quarter and three quarters of the width, far from the middle
        // where scaling may mix the two colours; the limits allow for small differences.
        const Argb left = host->pixel(id, w / 4, h / 2), right = host->pixel(id, w * 3 / 4, h / 2);
        EXPECT_GT((left >> 16) & 255, 150u);
        EXPECT_LT(left & 255, 60u);
        EXPECT_LT((right >> 16) & 255, 60u);
        EXPECT_GT(right & 255, 150u);
    };
    Ex_Window window;
    const WindowId id = plainWindow(window, {.backgroundImage = encodePng(halves), .imageMode = 1});
    EXPECT_FALSE(window.backgroundPicture() == nullptr);
    redLeftBlueRight(id, 300, 200, "attached");
    // The decoded picture is already gone, so filling the larger window needs the encoded bytes
    // again.
    host->setWindowRect(id, {0, 0, 400, 240});
    redLeftBlueRight(id, 400, 240, "a new size");
    Ex_Window skinned;
    // This window has no picture of its own and names the first one as its skin owner, so the
    // colours can only come from there.
    const WindowId skinnedId = plainWindow(skinned, {.imageMode = 1, .skinOwner = id}, 200, 120);
    redLeftBlueRight(skinnedId, 200, 120, "its skin");
}

// The controls of a page never opened cost no memory; shown, they show what changed meanwhile.
TEST_F(PaintTest, AHiddenControlHasNoPictureUntilShownAndThenShowsWhatChangedMeanwhile) {
    Ex_Window window;
    const WindowId id = plainWindow(window, {.backgroundColour = makeRgb(0, 0, 0), .frameStyle = 1});
    Ex_Label label;
    // Both gradient colours are the same, which gives a plain green that can be compared exactly.
    label.Create(window, 20, 20, 60, 30, {.gradientDirection = 0, .background1 = argb(255, 0, 200, 0), .background2 = argb(255, 0, 200, 0), .visible = false});
    pump();
    EXPECT_TRUE(label.bitmap().empty());
    // Text, place and size all change while hidden; none of it may create the bitmap.
    label.Caption("已改");
    label.Move(20, 20, 100, 40);
    pump();
    EXPECT_TRUE(label.bitmap().empty());
    EXPECT_EQ(host->pixel(id, 30, 30) & 0xFFFFFF, 0u);
    label.Visible(true);
    pump();
    EXPECT_EQ(label.bitmap().width(), 100);
    // (110, 55) lies outside the label's first rectangle, which ended at (80, 50), and inside the
    // new one, which ends at (120, 60). Green here proves that the new size was painted; 200 is
    // 0xC8.
    EXPECT_EQ(host->pixel(id, 110, 55) & 0xFFFFFF, 0x00C800u);  // painted whole at its new size
    label.Visible(false);
    pump();
    // Hiding has to paint the background again where the label was.
    EXPECT_EQ(host->pixel(id, 110, 55) & 0xFFFFFF, 0u);
}

TEST_F(PaintTest, FramedWindowHasRoundedBorderAndClearCorners) {
    Ex_Window window;
    WindowId id = plainWindow(window, {.backgroundColour = makeRgb(0, 136, 255)});
    EXPECT_EQ(host->pixel(id, 0, 0), 0u);     // outside the frame
    EXPECT_EQ(host->pixel(id, 5, 100), 0u);  // the frame starts 6 pixels in
    Argb inside = host->pixel(id, 150, 100);
    EXPECT_EQ(inside, MakeArgb(makeRgb(0, 136, 255), 255));
    // the dark outline one pixel inside the image rectangle (5, 5, W - 10, H - 10)
    Argb border = host->pixel(id, 150, 6);
    // The background's blue is 255, so anything lower here comes from the dark outline.
    EXPECT_LT((border & 0xFF), 255u);
    EXPECT_GT(alphaOf(border), 0);
}

TEST_F(PaintTest, StretchedAndNaturalImageModes) {
    Ex_Window stretched, natural;
    WindowId s = plainWindow(stretched, {.backgroundImage = solidPicture(10, 10, argb(255, 250, 0, 0)), .imageMode = 1});
    WindowId n = plainWindow(natural, {.backgroundImage = solidPicture(10, 10, argb(255, 250, 0, 0)),
                                       .backgroundColour = makeRgb(0, 0, 250), .imageMode = 0});
    // The picture is only 10 pixels wide, so its colour in the middle of the window shows that it
    // was stretched.
    EXPECT_EQ(host->pixel(s, 150, 100), argb(255, 250, 0, 0));
    EXPECT_EQ(host->pixel(n, 150, 100), argb(254, 0, 0, 250));  // beyond the picture: the theme colour
    EXPECT_GT((host->pixel(n, 8, 8) >> 16) & 0xFF, 100u);        // the picture at (5, 5), fading out
}

TEST_F(PaintTest, LayeredWindowIsPushedOncePerQueueRun) {
    Ex_Window window;
    plainWindow(window, {.backgroundColour = makeRgb(0, 136, 255), .layeredAlpha = 200});
    Ex_Button a, b;
    a.Create(window, 20, 20, 50, 20, {.caption = "A"});
    b.Create(window, 100, 20, 50, 20, {.caption = "B"});
    // The count is taken after the buttons are made, so their creation does not enter into it.
    int before = host->presentCount();
    window.InvalidateRect(a.rect(), 0);
    // There is no pump() in between: the one push has happened by the time InvalidateRect returns.
    EXPECT_EQ(host->presentCount(), before + 1);
    EXPECT_EQ(alphaOf(window.composition().pixel(150, 150)), 200);
}

TEST_F(PaintTest, ShowAndCloseEffectsPlayTheirFrames) {
    Ex_Window window;
    WindowId id = plainWindow(window, {.backgroundColour = makeRgb(0, 136, 255)});
    struct Case {
        int effect, frames;
    };
    // Both effects have ten frames, and the full window presented at the end makes eleven.
    for (Case c : {Case{1, 10}, Case{7, 10}}) {
        int before = host->presentCount();
        std::uint64_t start = host->now();
        window.ShowAnimated(c.effect);
        EXPECT_EQ(host->presentCount() - before, c.frames + 1) << c.effect;  // the frames, then the whole window
        // ShowAnimated returns only after the last frame, so the window is no longer busy here.
        EXPECT_FALSE(window.busy());
        EXPECT_GT(host->now(), start);
        EXPECT_FLOAT_EQ(host->opacity(id), 1.0f);  // the screen's opacity is back after the frames
    }
    window.SetCloseEffect(2);
    int before = host->presentCount();
    host->postMessage(id, WM_CLOSE, 0, 0);
    pump();
    // Closing plays 20 frames and no full window after them, since the window is gone.
    EXPECT_EQ(host->presentCount() - before, 20);
    EXPECT_FALSE(host->isWindow(id));
}

// The first frame of every show effect is transparent: it is presented but not held, and the
// caller hears of the first frame that shows.
TEST_F(PaintTest, TheShowEffectHoldsNoTransparentFrameAndTellsWhenTheFirstVisibleOneIsOut) {
    Ex_Window window;
    WindowId id = plainWindow(window, {.backgroundColour = makeRgb(0, 136, 255)});
    struct Case {
        int effect;
        std::uint64_t heldMs;  // the pauses after frames 2 to 10
    };
    // Ten frames with no pause after the first leave nine pauses: 9 * 20 is 180 ms for effects 1
    // and 3, and 45 ms in all for effect 7.
    for (Case c : {Case{1, 9 * 20}, Case{7, 45}, Case{3, 9 * 20}}) {
        const int before = host->presentCount();
        const std::uint64_t start = host->now();
        int calls = 0, presentsThen = 0;
        std::uint64_t elapsedThen = 0;
        float opacityThen = 0;
        // The callback runs inside ShowAnimated, so it can write to these locals and they hold
        // their values once the call returns.
        window.ShowAnimated(c.effect, 200, [&] {
            ++calls;
            presentsThen = host->presentCount() - before;
            elapsedThen = host->now() - start;
            opacityThen = host->opacity(id);
        });
        EXPECT_EQ(calls, 1) << c.effect;
        EXPECT_EQ(presentsThen, 2) << c.effect;  // the transparent frame, then the first that shows
        // No time has passed although two frames are out, which shows that the transparent one was
        // not held.
        EXPECT_EQ(elapsedThen, 0u) << c.effect;
        EXPECT_GT(opacityThen, 0.0f) << c.effect;
        EXPECT_EQ(host->now() - start, c.heldMs) << c.effect;
    }
}

// A fade is the window's opacity alone: its frames show the window's own colours, not colours
// drawn at a low alpha and straightened again (136 at alpha 25 came back as 133).
TEST_F(PaintTest, AFadeShowsTheWindowsOwnColoursUnderTheScreensOpacity) {
    Ex_Window window;
    WindowId id = plainWindow(window, {.backgroundColour = makeRgb(0, 136, 255)});
    std::uint32_t shown = 0;
    float opacity = 0;
    window.ShowAnimated(1, 200, [&] {
        // The pixel is read without the window's opacity, so colour and opacity can be checked
        // apart.
        shown = host->pixel(id, 50, 50);
        opacity = host->opacity(id);
    });
    EXPECT_FLOAT_EQ(opacity, 25 / 255.0f);
    EXPECT_EQ(shown & 0xFFFFFF, 0x0088FFu);
}

TEST_F(PaintTest, AutoContrastPicksWhiteOnDarkAndBlackOnLight) {
    Ex_Window dark, light;
    plainWindow(dark, {.backgroundColour = makeRgb(20, 20, 40)});
    plainWindow(light, {.backgroundColour = makeRgb(240, 240, 230)});
    // The 200 passed in is the alpha of the result; only white or black is chosen from the
    // background under the rectangle.
    EXPECT_EQ(contrastingTextColour(dark, {50, 50, 80, 30}, 200), argb(200, 255, 255, 255));
    EXPECT_EQ(contrastingTextColour(light, {50, 50, 80, 30}, 200), argb(200, 0, 0, 0));
}

TEST_F(PaintTest, DroppedFileReachesTheWindowWithItsPath) {
    Ex_Window window;
    WindowId id = plainWindow(window, {.backgroundColour = makeRgb(0, 136, 255)});
    std::string dropped;
    window.OnMessage([&](Ex_Window&, unsigned message, WParam, LParam l) -> LResult {
        // The path arrives as a pointer in the last parameter. It is copied into a string at once,
        // so nothing uses the pointer after the hook returns.
        if (message == WM_DROPFILES) dropped = reinterpret_cast<const char*>(l);
        return -1;
    });
    // The path is given as text and the number before it is 0; its Chinese characters check that
    // the UTF-8 bytes come through unchanged.
    host->inject(id, WM_DROPFILES, 0, 0, "/home/玩家/美化包.zip");
    pump();
    EXPECT_EQ(dropped, "/home/玩家/美化包.zip");
}

}  // namespace
}  // namespace korvana::test
