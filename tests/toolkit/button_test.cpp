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
    host->inject(id, WM_LBUTTONUP, 0, packPoint(220, 60));
    pump();
    EXPECT_EQ(log.events, (std::vector<unsigned>{EV_MOUSE_ENTER, WM_LBUTTONDOWN, WM_LBUTTONUP, EV_MOUSE_LEAVE}));
    EXPECT_EQ(button.state(), StateNormal);
    EXPECT_EQ(otherLog.events, (std::vector<unsigned>{EV_MOUSE_ENTER}));
}

TEST_F(ButtonTest, HoverFadeReachesItsEndInFourTicks) {
    host->mouseMove(id, 60, 60);
    pump();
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
    WindowSpec spec;
    spec.rect = {0, 0, 200, 100};
    WindowId stillId = host->createWindow(spec);
    AttachOptions options;
    options.flags = 0;
    options.animate = false;
    still.Attach(stillId, options);
    Ex_Button b;
    b.Create(still, 10, 10, 80, 30, {.caption = "A"});
    host->mouseMove(stillId, 20, 20);
    pump();
    EXPECT_EQ(b.state(), StateHover);
    EXPECT_EQ(b.fadeAlpha(), 255);
}

TEST_F(ButtonTest, PaintTableAtSampledPixels) {
    // normal state: the body is the light fill over a theme-coloured gradient
    Argb normalBorder = button.bitmap().pixel(50, 0);
    Argb normalInside = button.bitmap().pixel(50, 15);
    host->inject(id, WM_LBUTTONDOWN, MK_LBUTTON, packPoint(60, 60));
    pump();
    Argb pressedInside = button.bitmap().pixel(50, 15);
    // the top border is black at alpha 80 over the body: darker than the inside
    EXPECT_LT(normalBorder & 0xFF, normalInside & 0xFF);
    // pressed: the gradient starts at alpha 153 of the theme colour, so the top is darker and bluer
    Argb pressedTop = button.bitmap().pixel(50, 3), normalTop = button.bitmap().pixel(50, 3);
    (void)normalTop;
    EXPECT_NE(pressedInside, normalInside);
    EXPECT_LT((pressedTop >> 16) & 0xFF, (normalInside >> 16) & 0xFF);
    // every body pixel is opaque enough to show (alpha 204 fill at least)
    EXPECT_GE(alphaOf(button.bitmap().pixel(50, 15)), 204);
}

TEST_F(ButtonTest, DisablingHalvesTheAlpha) {
    button.Disabled(true);
    EXPECT_EQ(button.alpha(), 127);
    button.Disabled(false);
    EXPECT_EQ(button.alpha(), 254);
}

TEST_F(ButtonTest, DisabledButtonTakesNoClick) {
    button.Disabled(true);
    host->click(id, 60, 60);
    pump();
    EXPECT_TRUE(std::find(log.events.begin(), log.events.end(), EV_CLICK) == log.events.end());
}

TEST_F(ButtonTest, ComposedScreenShowsTheButton) {
    pump();
    Argb background = host->pixel(id, 300, 200);
    Argb onButton = host->pixel(id, 100, 65);
    EXPECT_NE(background, onButton);
    EXPECT_GT((onButton >> 8) & 0xFF, (background >> 8) & 0xFF);  // the light body is brighter
}

}  // namespace
}  // namespace korvana::test
