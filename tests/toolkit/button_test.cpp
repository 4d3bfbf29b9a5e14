/*
 * Drives a button with injected mouse messages and fixed time steps, and compares its events,
 * state, fade and painted pixels with expected values. Injected input is queued, so the tests pump
 * before they look at the result. The fixture puts one button at (50, 50), 100 by 30 pixels, and
 * records its events in the order they arrive; a test that needs another window or button makes
 * its own.
 */
#include "toolkit/toolkit_fixture.h"
#include "toolkit/text_control.h"

namespace korvana::test {
namespace {

class ButtonTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        id = openWindow(window);
        button.Create(window, 50, 50, 100, 30, {.caption = "确定"});
        log.hook(button, {EV_CLICK, EV_MOUSE_ENTER, EV_MOUSE_LEAVE, WM_LBUTTONDOWN, WM_LBUTTONUP});
        pump();
    }
    Ex_Window window;
    WindowId id = 0;
    Ex_Button button;
    EventLog log;
};

TEST_F(ButtonTest, PressAndReleaseOnTheButtonClicks) {
    host->click(id, 60, 60);
    pump();
    // The click comes after the release, and the pointer is still over the button, hence the hover
    // state.
    EXPECT_EQ(log.events, (std::vector<unsigned>{EV_MOUSE_ENTER, WM_LBUTTONDOWN, WM_LBUTTONUP, EV_CLICK}));
    EXPECT_EQ(button.state(), StateHover);
}

TEST_F(ButtonTest, ReleaseOutsideGivesLeaveAndNoClick) {
    Ex_Button other;
    other.Create(window, 200, 50, 100, 30, {.caption = "其他"});
    EventLog otherLog;
    otherLog.hook(other, {EV_MOUSE_ENTER, EV_CLICK});
    host->mouseMove(id, 60, 60);
    host->inject(id, WM_LBUTTONDOWN, MK_LBUTTON, packPoint(60, 60));
    pump();
    EXPECT_EQ(button.state(), StatePressed);
    // The release lands on the other button, yet the pressed one receives it, then its leave. The
    // other sees the pointer enter but gets no click, as the press was not its own.
    host->inject(id, WM_LBUTTONUP, 0, packPoint(220, 60));
    pump();
    EXPECT_EQ(log.events, (std::vector<unsigned>{EV_MOUSE_ENTER, WM_LBUTTONDOWN, WM_LBUTTONUP, EV_MOUSE_LEAVE}));
    EXPECT_EQ(button.state(), StateNormal);
    EXPECT_EQ(otherLog.events, (std::vector<unsigned>{EV_MOUSE_ENTER}));
}

TEST_F(ButtonTest, HoverFadeReachesItsEndInFourTicks) {
    host->mouseMove(id, 60, 60);
    pump();
    // The first step is taken with the hover itself: 51 is a fifth of 255. Three ticks of 60 ms
    // give 102, 153 and 204, and the fourth reaches 255, where the snapshot is dropped.
    EXPECT_EQ(button.fadeAlpha(), 51);
    ASSERT_NE(button.fadeSnapshot(), nullptr);
    for (int tick = 1; tick <= 3; ++tick) {
        host->advance(60);
        EXPECT_EQ(button.fadeAlpha(), 51 + 51 * tick);
    }
    host->advance(60);
    EXPECT_EQ(button.fadeAlpha(), 255);
    EXPECT_EQ(button.fadeSnapshot(), nullptr);
}

TEST_F(ButtonTest, WithoutAnimationHoverShowsAtOnce) {
    Ex_Window still;
    WindowSetup setup;
    setup.rect = {0, 0, 200, 100};
    WindowId stillId = host->createWindow(setup);
    AttachOptions options;
    options.flags = 0;
    options.animate = false;
    still.Attach(stillId, options);
    Ex_Button b;
    b.Create(still, 10, 10, 80, 30, {.caption = "A"});
    host->mouseMove(stillId, 20, 20);
    pump();
    EXPECT_EQ(b.state(), StateHover);
    // No time has been advanced here, so a fade would still stand at its first step of 51.
    EXPECT_EQ(b.fadeAlpha(), 255);
}

TEST_F(ButtonTest, PaintTableAtSampledPixels) {
    // Left of the caption the body is the light fill (colour 1, alpha 1) under the theme-coloured
    // vertical gradient from alpha 2 to alpha 3; the window's theme colour is RGB 40, 60, 90.
    struct Case {
        int state;
        double fill[3];
        double fillAlpha, fromAlpha, toAlpha;
    };
    const Case cases[] = {{StateNormal, {236, 236, 236}, 204, 0, 102},
                          {StateHover, {236, 236, 236}, 204, 21, 153},
                          {StatePressed, {236, 236, 236}, 204, 153, 21},
                          {StateFocused, {236, 236, 236}, 204, 51, 153},
                          {StateDisabled, {255, 255, 255}, 51, 51, 51}};
    const double theme[3] = {40, 60, 90};
    for (const Case& c : cases) {
        button.Paint(c.state, 255);
        for (int y : {6, 15, 24}) {
            // The button is 30 high, so the brush is 29 high; row 6 gives t = 6.5 / 29 = 0.224.
            double t = (y + 0.5) / 29.0;  // position in the gradient's brush (0, 0, w - 1, h - 1)
            double ag = (c.fromAlpha + (c.toAlpha - c.fromAlpha) * t) / 255, af = c.fillAlpha / 255;
            // The gradient laid over the fill. In the normal state at row 6, ag is 22.9 / 255 =
            // 0.09 and af is 0.8, so a is 0.8 + 0.09 * 0.2 = 0.818, about 209 of 255.
            double a = af + ag * (1 - af);
            Argb p = button.bitmap().pixel(8, y);
            EXPECT_NEAR(alphaOf(p), a * 255, 3) << c.state << " y " << y;
            const int shifts[3] = {16, 8, 0};
            for (int k = 0; k < 3; ++k) {
                // Divided by a because the pixel is compared as straight colour, not multiplied by
                // its alpha.
                double expected = (c.fill[k] * af * (1 - ag) + theme[k] * ag) / a;
                EXPECT_NEAR(static_cast<double>((p >> shifts[k]) & 0xFF), expected, 3) << c.state << " y " << y;
            }
        }
    }
}

TEST_F(ButtonTest, DisablingHalvesTheAlpha) {
    button.Disabled(true);
    // Half of the 254 that enabling brings back.
    EXPECT_EQ(button.alpha(), 127);
    button.Disabled(false);
    EXPECT_EQ(button.alpha(), 254);
}

TEST_F(ButtonTest, DisabledButtonTakesNoClick) {
    button.Disabled(true);
    host->click(id, 60, 60);
    pump();
    // Other events may be in the log; the click alone must be missing.
    EXPECT_TRUE(std::find(log.events.begin(), log.events.end(), EV_CLICK) == log.events.end());
}

TEST_F(ButtonTest, ComposedScreenShowsTheButton) {
    pump();
    Argb background = host->pixel(id, 300, 200);
    // The button spans 50 to 150 across and 50 to 80 down, so this is its middle, while (300, 200)
    // is bare window.
    Argb onButton = host->pixel(id, 100, 65);
    EXPECT_NE(background, onButton);
    EXPECT_GT((onButton >> 8) & 0xFF, (background >> 8) & 0xFF);  // the light body is brighter
}

}  // namespace
}  // namespace korvana::test
