/*
 * Drives toolkit windows on the memory host and checks what comes of it: events, focus, pixels,
 * window state and tooltips. A test opens a window, creates controls on it and then sends mouse,
 * key or raw window messages to the window's id. Checks on such input come after pump() or
 * host->advance(), the latter moving the clock by hand so that animations and tooltips run without
 * real waiting. Mouse positions are relative to the window, which openWindow places at (100, 100),
 * while windowRect gives screen positions. Controls are declared after their window and so are
 * destroyed before it.
 */
#include <algorithm>

#include "toolkit/caption_button.h"
#include "toolkit/label.h"
#include "toolkit/message_box.h"
#include "toolkit/popup_menu.h"
#include "toolkit/small_controls.h"
#include "toolkit/text_control.h"
#include "toolkit/toolkit_fixture.h"

namespace korvana::test {
namespace {

// Adds nothing to the fixture; the name of its own groups these tests apart from the tooltip and
// title tests, which use ToolkitTest directly.
class WindowTest : public ToolkitTest {};

TEST_F(WindowTest, HoverEnterAndLeave) {
    Ex_Window window;
    WindowId id = openWindow(window);
    Ex_Button button;
    button.Create(window, 10, 10, 80, 30, {.caption = "按钮"});
    EventLog log;
    log.hook(button, {EV_MOUSE_ENTER, EV_MOUSE_LEAVE});
    // The button covers x 10 to 89 and y 10 to 39, so (20, 20) and (25, 22) lie on it and (200,
    // 200) on empty window. Both events go into one log, so the check covers their order as well
    // as their number.
    host->mouseMove(id, 20, 20);
    host->mouseMove(id, 25, 22);  // moving on the same control enters once
    host->mouseMove(id, 200, 200);
    host->mouseMove(id, 20, 20);
    // Here the pointer leaves the whole window without a further move. The control under it has to
    // get its leave event from this message alone, and hot() has to fall back to null.
    host->inject(id, WM_MOUSELEAVE, 0, 0);
    pump();
    EXPECT_EQ(log.events, (std::vector<unsigned>{EV_MOUSE_ENTER, EV_MOUSE_LEAVE, EV_MOUSE_ENTER, EV_MOUSE_LEAVE}));
    EXPECT_EQ(window.hot(), nullptr);
}

TEST_F(WindowTest, DoubleClickGivesTwoPressesAndTwoClicks) {
    Ex_Window window;
    WindowId id = openWindow(window);
    Ex_Button button;
    button.Create(window, 10, 10, 80, 30, {.caption = "按钮"});
    EventLog log;
    log.hook(button, {EV_CLICK});
    std::vector<WParam> presses;
    int doubleClicks = 0;
    window.OnPress([&](Ex_Window&, Ex_Control*, WParam w, LParam, int) { presses.push_back(w); });
    window.OnDoubleClick([&](Ex_Window&, Ex_Control*, WParam, LParam, int) { ++doubleClicks; });
    // The second press of a double click arrives as WM_LBUTTONDBLCLK in place of another
    // WM_LBUTTONDOWN. The press handler still has to run for it, with kDoubleClickMarker instead
    // of the key state, and the release that follows has to complete a second click.
    host->inject(id, WM_LBUTTONDOWN, MK_LBUTTON, packPoint(20, 20));
    host->inject(id, WM_LBUTTONUP, 0, packPoint(20, 20));
    host->inject(id, WM_LBUTTONDBLCLK, MK_LBUTTON, packPoint(20, 20));
    host->inject(id, WM_LBUTTONUP, 0, packPoint(20, 20));
    pump();
    EXPECT_EQ(presses, (std::vector<WParam>{MK_LBUTTON, kDoubleClickMarker}));
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(log.events.size(), 2u);
}

TEST_F(WindowTest, TabSkipsHiddenDisabledAndCaptionControlsAndWraps) {
    Ex_Window window;
    WindowId id = openWindow(window, CAPTION_CLOSE);
    Ex_Button a, hidden, disabled, d;
    Ex_Label label;
    a.Create(window, 10, 40, 60, 24, {.caption = "A"});
    label.Create(window, 10, 70, 60, 24, {.text = "标签"});
    hidden.Create(window, 10, 100, 60, 24, {.caption = "B", .visible = false});
    disabled.Create(window, 10, 130, 60, 24, {.caption = "C"});
    disabled.Disabled(true);
    d.Create(window, 10, 160, 60, 24, {.caption = "D"});
    std::vector<Ex_Control*> focused;
    for (int i = 0; i < 3; ++i) {
        host->key(id, VK_TAB);
        pump();
        focused.push_back(window.focused());
    }
    // Nothing is focused at first, so the first Tab lands on a. The second passes the label, the
    // hidden and the disabled button and lands on d, and the third wraps round to a. The close
    // button in the caption is not a stop either.
    EXPECT_EQ(focused, (std::vector<Ex_Control*>{&a, &d, &a}));
    EXPECT_EQ(window.keyboardFocus(), &a);  // focus by keyboard shows the focus mark
}

TEST_F(WindowTest, TabWithOneFocusableControlKeepsIt) {
    Ex_Window window;
    WindowId id = openWindow(window);
    Ex_Button only;
    only.Create(window, 10, 40, 60, 24, {.caption = "A"});
    window.SetFocus(&only, true);
    // The search for the next control comes back to its starting point here; it must end there
    // with the focus unchanged rather than clear it or go on looking.
    host->key(id, VK_TAB);
    pump();
    EXPECT_EQ(window.focused(), &only);
}

TEST_F(WindowTest, EnterAndSpaceClickTheFocusedControlUnlessDisabled) {
    Ex_Window window;
    WindowId id = openWindow(window);
    Ex_Button button;
    button.Create(window, 10, 40, 60, 24, {.caption = "A"});
    EventLog log;
    log.hook(button, {EV_CLICK});
    window.SetFocus(&button, false);
    host->key(id, VK_RETURN);
    host->key(id, VK_SPACE);
    pump();
    EXPECT_EQ(log.events.size(), 2u);
    button.Disabled(true);  // disabling also takes the focus away
    // Setting the focus on a disabled button has to be refused. If it were accepted, the Enter
    // below would reach the button and the log would show a third click.
    window.SetFocus(&button, false);
    host->key(id, VK_RETURN);
    pump();
    EXPECT_EQ(log.events.size(), 2u);
}

TEST_F(WindowTest, AltAcceleratorClicksTheCaptionedControl) {
    Ex_Window window;
    WindowId id = openWindow(window);
    Ex_Button yes, no;
    yes.Create(window, 10, 40, 60, 24, {.caption = "是(&Y)"});
    no.Create(window, 80, 40, 60, 24, {.caption = "否(&N)"});
    EventLog yesLog, noLog;
    yesLog.hook(yes, {EV_CLICK});
    noLog.hook(no, {EV_CLICK});
    // The letter after "&" in a caption is its accelerator, so Alt+Y has to click yes and leave no
    // alone.
    host->key(id, 'Y', true);
    pump();
    EXPECT_EQ(yesLog.events.size(), 1u);
    EXPECT_TRUE(noLog.events.empty());
    yes.Caption("确定");  // a caption without "&" removes the accelerator
    host->key(id, 'Y', true);
    pump();
    EXPECT_EQ(yesLog.events.size(), 1u);
}

TEST_F(WindowTest, MoveCarriesChildrenAlong) {
    Ex_Window window;
    openWindow(window);
    Ex_Label parent;
    parent.Create(window, 10, 10, 100, 100);
    Ex_Button child;
    child.Create(parent, 20, 30, 40, 20, {.caption = "子"});
    parent.Move(50.0f, 60.0f);
    // A child's rect is in window coordinates, not relative to its parent. The parent goes from
    // (10, 10) to (50, 60), a shift of (40, 50), which takes the child from (20, 30) to (60, 80)
    // with its size unchanged.
    EXPECT_EQ(child.rect(), (RectF{60, 80, 40, 20}));
    EXPECT_EQ(parent.oldRect(), (RectF{10, 10, 100, 100}));
    parent.Move(std::nullopt, std::nullopt, 120.0f, std::nullopt);  // resizing keeps the position
    EXPECT_EQ(parent.rect(), (RectF{50, 60, 120, 100}));
    // The control's own bitmap has to follow the new width, or drawing would go on in one of the
    // old 100 pixels.
    EXPECT_EQ(parent.bitmap().width(), 120);
}

TEST_F(WindowTest, ControlTouchingTheDirtyEdgeIsNotComposed) {
    Ex_Window window;
    openWindow(window);
    Ex_Button button;
    button.Create(window, 10, 10, 50, 20, {.caption = "A"});
    EventLog log;
    log.hook(button, {EV_COMPOSE});
    // Right and bottom edges are exclusive. The button covers x 10 to 59 and y 10 to 29, so an
    // area starting at x = 60 or y = 30 only touches it and must not compose it. The area starting
    // at x = 59 further down shares one column with it and must.
    window.InvalidateRect({60, 10, 20, 20}, 0);
    window.InvalidateRect({10, 30, 50, 20}, 0);
    EXPECT_TRUE(log.events.empty());
    window.InvalidateRect({59, 10, 20, 20}, 0);
    EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(WindowTest, RedrawQueuePlacements) {
    Ex_Window window;
    openWindow(window);
    Ex_Button first, second, third, fourth;
    first.Create(window, 0, 0, 20, 20, {.caption = "1"});
    second.Create(window, 30, 0, 20, 20, {.caption = "2"});
    third.Create(window, 60, 0, 20, 20, {.caption = "3"});
    fourth.Create(window, 90, 0, 20, 20, {.caption = "4"});
    std::vector<int> order;
    bool queued = false;
    first.HookEvent(EV_COMPOSE, [&](Ex_Control&, unsigned, WParam, LParam) {
        order.push_back(1);
        // Only the first run queues the other areas; a later compose of this button would
        // otherwise queue them all again.
        if (queued) return;
        queued = true;
        // while the queue is being worked off: append, put first, and draw at once
        window.InvalidateRect(second.rect(), 0);
        window.InvalidateRect(third.rect(), 2);
        window.InvalidateRect(fourth.rect(), 1);
    });
    second.HookEvent(EV_COMPOSE, [&](Ex_Control&, unsigned, WParam, LParam) { order.push_back(2); });
    third.HookEvent(EV_COMPOSE, [&](Ex_Control&, unsigned, WParam, LParam) { order.push_back(3); });
    fourth.HookEvent(EV_COMPOSE, [&](Ex_Control&, unsigned, WParam, LParam) { order.push_back(4); });
    // Mode 1 composes fourth inside first's handler, so 4 follows 1 at once. Once the handler
    // returns, the queue holds third, put in front by mode 2, and then second, appended by mode 0.
    // That gives 1, 4, 3, 2 although second was asked for first.
    window.InvalidateRect(first.rect(), 0);
    EXPECT_EQ(order, (std::vector<int>{1, 4, 3, 2}));
    EXPECT_TRUE(window.redrawQueue().IsIdle());
}

TEST_F(WindowTest, WindowFadeInEndsAfterFiveTicks) {
    Ex_Window window;
    WindowId id = openWindow(window);
    window.SetBackground(std::nullopt, makeRgb(200, 30, 30), 1);
    EXPECT_TRUE(window.busy());
    // After 200 ms the fade is still running and after 250 ms it is over, which fits five ticks of
    // 50 ms.
    host->advance(200);
    EXPECT_TRUE(window.busy());
    host->advance(50);
    EXPECT_FALSE(window.busy());
    Argb shown = host->pixel(id, 200, 150);
    // The pixel is the middle of the 400 x 300 window. Bits 16 to 23 hold red, and 200 is the red
    // of the new colour, so the fade has to end on the exact value and not merely near it.
    EXPECT_EQ((shown >> 16) & 0xFF, 200u);
}

TEST_F(WindowTest, MinMaxInfoForFlags244) {
    Ex_Window window;
    WindowId id = openWindow(window, 244);
    // 244 is 128 + 64 + 32 + 16 + 4: five flags set, and five caption buttons made from them.
    EXPECT_EQ(window.captionButtons().size(), 5u);
    MinMaxInfo info;
    host->sendMessage(id, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
    EXPECT_EQ(info.minTrackWidth, 187);
    EXPECT_EQ(info.minTrackHeight, 40);
    Rect area = host->workArea();
    // A maximised window reaches 7 pixels past the work area on each side, hence the origin moved
    // by -7 and the size grown by 14.
    EXPECT_EQ(info.maximized, (Rect{area.x - 7, area.y - 7, area.w + 14, area.h + 14}));
}

TEST_F(WindowTest, CaptionButtonsActByTheirCode) {
    Ex_Window window;
    WindowId id = openWindow(window, CAPTION_CLOSE | CAPTION_MAXIMIZE | CAPTION_MINIMIZE | 32);
    const auto& buttons = window.captionButtons();
    ASSERT_EQ(buttons.size(), 4u);
    // right-most first: close at W - 45, then 28 pixels apart
    EXPECT_EQ(buttons[0]->rect(), (RectF{400 - 45, 7, 39, 19}));
    // The first button starts at 400 - 45 = 355 and the next one 28 further left, at 327.
    EXPECT_EQ(buttons[1]->rect().x, 400 - 73);
    std::vector<int> clicked;
    window.OnClick([&](Ex_Window&, Ex_Control* c, WParam, LParam, int kind) {
        if (kind == KIND_CAPTION_BUTTON) clicked.push_back(static_cast<Ex_CaptionButton*>(c)->Code());
    });
    auto clickOn = [&](Ex_CaptionButton* b) {
        // Five pixels in from the button's left edge and at y = 12, which is inside its height of
        // 7 to 25. The rect is read at the time of the click, so the helper still works once the
        // buttons have moved with the window's size.
        host->click(id, static_cast<int>(b->rect().x) + 5, 12);
        pump();
    };
    clickOn(buttons[3]);
    // The button with code 32 stands left-most and reports its code to the click handler. Checking
    // here, before the others are clicked, keeps the list to this one entry.
    EXPECT_EQ(clicked, (std::vector<int>{32}));
    clickOn(buttons[1]);
    EXPECT_TRUE(host->isMaximized(id));
    Rect area = host->workArea();
    EXPECT_EQ(host->windowRect(id), (Rect{area.x - 7, area.y - 7, area.w + 14, area.h + 14}));
    EXPECT_EQ(window.width(), area.w + 14);  // the buffers follow the new size
    // The same button restores a maximised window. It has moved to the right with the wider
    // window, so its place is looked up again.
    clickOn(window.captionButtons()[1]);
    EXPECT_FALSE(host->isMaximized(id));
    clickOn(window.captionButtons()[2]);
    EXPECT_TRUE(host->isMinimized(id));
    host->restore(id);
    // Closing comes last because it destroys the host window. The Ex_Window object outlives it and
    // has to notice that it is no longer attached.
    clickOn(window.captionButtons()[0]);
    EXPECT_FALSE(host->isWindow(id));
    EXPECT_FALSE(window.attached());
}

TEST_F(WindowTest, MinimiseIconifiesAndTheTaskBarRestoresAnyNumberOfTimes) {
    Ex_Window window;
    WindowId id = openWindow(window, CAPTION_CLOSE | CAPTION_MINIMIZE);
    Ex_CaptionButton* minimise = window.captionButtons()[1];
    for (int round = 0; round < 2; ++round) {
        host->click(id, static_cast<int>(minimise->rect().x) + 5, 12);
        pump();
        EXPECT_TRUE(host->isMinimized(id)) << round;
        EXPECT_TRUE(host->isVisible(id)) << round;  // iconified, not withdrawn
        // Counted while the window is iconified, so that any present above this number comes from
        // the restore.
        const int presents = host->presentCount();
        host->restoreFromTaskBar(id);
        pump();
        EXPECT_FALSE(host->isMinimized(id)) << round;
        EXPECT_GT(host->presentCount(), presents) << round;  // painted again in full
        // Screen and composition must agree after the restore; a present of a stale or empty
        // buffer would raise the count above but fail here.
        EXPECT_EQ(host->pixel(id, 200, 150), window.composition().pixel(200, 150)) << round;
    }
}

TEST_F(WindowTest, APicturePaintedDuringTheShowAnimationReachesTheScreen) {
    WindowSetup setup;
    setup.rect = {100, 100, 300, 200};
    WindowId id = host->createWindow(setup);
    Ex_Window window;
    // Attached by hand because openWindow would already have shown the window, leaving no show
    // animation for the picture to land in.
    window.Attach(id, {.backgroundColour = makeRgb(0, 0, 0), .flags = 0});
    Ex_PictureBox picture;
    picture.Create(window, 50, 50, 50, 50);
    Bitmap red(50, 50);
    {
        Graphics g(red);
        g.clear(argb(255, 255, 0, 0));
    }
    // A worker's picture lands while the window fades in.
    host->post([&] { picture.Image(encodePng(red)); });
    // The posted task is already waiting when the animation starts. Its picture has to end up in
    // the composition over the black background, not be lost to a frame that the animation
    // prepared earlier.
    window.ShowAnimated(1, 200);
    pump();
    // The picture covers 50 to 99 both ways, so (75, 75) is its middle.
    const Argb shown = window.composition().pixel(75, 75);
    EXPECT_EQ((shown >> 16) & 0xFF, 255u);
    EXPECT_EQ((shown >> 8) & 0xFF, 0u);
}

TEST_F(WindowTest, AHiddenAnimatedPictureWaitsUntilItIsShown) {
    const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
                                 0xFF, 0, 0, 0, 0, 0xFF,                                           // red, blue
                                 0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,  // 100 ms of red
                                 2, 2, 0x44, 1, 0,
                                 0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,  // 100 ms of blue
                                 2, 2, 0x4C, 1, 0, 0x3B};
    Ex_Window window;
    openWindow(window, 0);
    Ex_PictureBox picture;
    picture.Create(window, 50, 50, 40, 40,
                   {.imageBytes = std::string(reinterpret_cast<const char*>(gif), sizeof gif), .visible = false});
    pump();
    // Three changes of 100 ms fit into 350 ms. An animation running while hidden would go from
    // frame 0 to 1, 0 and 1, or stop at 1, so frame 0 here means that it really waited.
    host->advance(350);
    EXPECT_EQ(picture.frame(), 0);  // no frame went by unseen
    const Argb before = window.composition().pixel(70, 70);

    picture.Visible(true);
    pump();
    EXPECT_EQ(window.composition().pixel(70, 70), argb(255, 255, 0, 0));
    EXPECT_NE(before, argb(255, 255, 0, 0));
    // The time starts to count when the picture is shown: 150 ms hold one change, from red to
    // blue.
    host->advance(150);
    pump();
    EXPECT_EQ(picture.frame(), 1);
    EXPECT_EQ(window.composition().pixel(70, 70), argb(255, 0, 0, 255));
}

TEST_F(WindowTest, SetTextChangesOnlyTheDrawnTitle) {
    Ex_Window window;
    WindowId id = openWindow(window, CAPTION_TITLE | CAPTION_CLOSE);
    ASSERT_NE(window.titleLabel(), nullptr);
    EXPECT_EQ(window.titleLabel()->Caption(), "测试窗口");
    Message message;
    message.window = id;
    message.code = WM_SETTEXT;
    message.text = "新标题";
    // The message goes straight to the window, and the result 1 says that it was taken. Only the
    // title label changes; the host's own title, which was set at creation, stays as it was.
    EXPECT_EQ(host->dispatch(message), 1);
    EXPECT_EQ(window.titleLabel()->Caption(), "新标题");
    EXPECT_EQ(host->title(id), "测试窗口");
}

TEST_F(WindowTest, ResizeBorderZonesSetCursorAndStartSizingOnceThePointerMoves) {
    Ex_Window window;
    WindowId id = openWindow(window, 0, 400, 300, true);
    struct Case {
        int x, y;
        CursorKind cursor;
        HitArea edge;
    };
    // One point for each edge and corner of the 400 x 300 window. (9, 3) still counts as the top
    // left corner although it is 9 pixels from the left edge.
    const Case cases[] = {{2, 150, CursorKind::SizeWE, HitArea::Left},       {395, 150, CursorKind::SizeWE, HitArea::Right},
                          {200, 3, CursorKind::SizeNS, HitArea::Top},        {9, 3, CursorKind::SizeNWSE, HitArea::TopLeft},
                          {395, 3, CursorKind::SizeNESW, HitArea::TopRight}, {200, 295, CursorKind::SizeNS, HitArea::Bottom},
                          {5, 295, CursorKind::SizeNESW, HitArea::BottomLeft}, {395, 295, CursorKind::SizeNWSE, HitArea::BottomRight}};
    for (const Case& c : cases) {
        host->mouseMove(id, c.x, c.y);
        host->inject(id, WM_LBUTTONDOWN, MK_LBUTTON, packPoint(c.x, c.y));
        pump();
        EXPECT_EQ(host->cursor(), c.cursor) << c.x << "," << c.y;
        // The host's list grows over all the cases, so each case compares with the length it
        // found.
        const size_t before = host->sizeEdges().size();
        host->mouseMove(id, c.x + 1, c.y + 1, MK_LBUTTON);  // a jitter is no drag yet
        pump();
        EXPECT_EQ(host->sizeEdges().size(), before) << c.x << "," << c.y;
        // Five pixels are enough to start sizing. The edge must be the one under the press, not
        // the one under the pointer now: for the left edge the pointer has gone from x = 2 to -3,
        // outside the window.
        host->mouseMove(id, c.x - 5, c.y + 5, MK_LBUTTON);
        pump();
        ASSERT_EQ(host->sizeEdges().size(), before + 1) << c.x << "," << c.y;
        EXPECT_EQ(host->sizeEdges().back(), c.edge) << c.x << "," << c.y;
        EXPECT_EQ(host->hitTest(id, c.x, c.y), c.edge);
        // Ends the press, so that the next case starts with the button up.
        host->inject(id, WM_LBUTTONUP, 0, packPoint(c.x - 5, c.y + 5));
        pump();
    }
}

// A tap (press and release at once) must not hand the pointer to the window manager: it would
// wait for a release that has already come and keep the window on the pointer.
TEST_F(WindowTest, AnEmptySpotMovesTheWindowOnlyWhenThePointerMovesWithTheButtonHeld) {
    Ex_Window window;
    WindowId id = openWindow(window, 0, 400, 300, true);
    struct Step {
        unsigned message;
        WParam keys;
        int x, y;
    };
    struct Case {
        const char* name;
        std::vector<Step> after;  // what follows the press at (200, 150)
        size_t moves;
    };
    // The drag makes several moves but must hand the window over once only: 2 pixels are still
    // jitter, 210 and 230 are well past it, and the count stays at 1. In the border case the
    // pointer goes to x = 2 with no button reported, so the press at (200, 150) must not turn into
    // a drag on the way.
    const Case cases[] = {
        {"tap", {{WM_LBUTTONUP, 0, 200, 150}}, 0},
        {"tap then move", {{WM_LBUTTONUP, 0, 200, 150}, {WM_MOUSEMOVE, 0, 240, 190}}, 0},
        {"tap then a move that says the button is held", {{WM_LBUTTONUP, 0, 200, 150}, {WM_MOUSEMOVE, MK_LBUTTON, 240, 190}}, 0},
        {"small jitter", {{WM_MOUSEMOVE, MK_LBUTTON, 202, 148}, {WM_LBUTTONUP, 0, 202, 148}}, 0},
        {"drag", {{WM_MOUSEMOVE, MK_LBUTTON, 202, 150}, {WM_MOUSEMOVE, MK_LBUTTON, 210, 150}, {WM_MOUSEMOVE, MK_LBUTTON, 230, 150}}, 1},
        {"tap on the border", {{WM_MOUSEMOVE, 0, 2, 150}, {WM_LBUTTONDOWN, MK_LBUTTON, 2, 150}, {WM_LBUTTONUP, 0, 2, 150}}, 0},
    };
    for (const Case& c : cases) {
        const size_t moves = host->moves().size(), sizes = host->sizeEdges().size();
        // Brings the pointer back to the empty middle, as the case before may have left it
        // elsewhere, even on the border.
        host->mouseMove(id, 200, 150);
        host->inject(id, WM_LBUTTONDOWN, MK_LBUTTON, packPoint(200, 150));
        pump();
        for (const Step& step : c.after) {
            host->inject(id, step.message, step.keys, packPoint(step.x, step.y));
            pump();
        }
        EXPECT_EQ(host->moves().size() - moves, c.moves) << c.name;
        EXPECT_EQ(host->sizeEdges().size(), sizes) << c.name;
        // The drag case leaves its button down; without this release the press would reach into
        // whatever follows.
        host->inject(id, WM_LBUTTONUP, 0, packPoint(200, 150));
        pump();
    }
}

}  // namespace
}  // namespace korvana::test

namespace korvana::test {
namespace {

TEST_F(ToolkitTest, TooltipShowsAfterTheMouseRestsAndGoesWhenItLeaves) {
    Ex_Window window;
    WindowId id = openWindow(window);
    Ex_Button button;
    button.Create(window, 10, 10, 80, 30, {.caption = "按钮"});
    button.TooltipText(std::string("按钮的提示"));
    host->mouseMove(id, 20, 20);
    pump();
    // Arriving on the button is not enough: the tip appears only once the clock has moved on with
    // the pointer at rest.
    EXPECT_EQ(window.tooltipWindow(), 0u);
    host->advance(400);
    ASSERT_NE(window.tooltipWindow(), 0u);
    EXPECT_EQ(window.tooltip(), "按钮的提示");
    EXPECT_TRUE(host->isVisible(window.tooltipWindow()));
    // below and right of the pointer
    EXPECT_EQ(host->windowRect(window.tooltipWindow()).x, 100 + 20 + 12);
    // The window stands at (100, 100) with the pointer at (20, 20) in it, so the tip's corner is
    // expected at (132, 140) on the screen.
    EXPECT_EQ(host->windowRect(window.tooltipWindow()).y, 100 + 20 + 20);
    WindowId tip = window.tooltipWindow();
    host->mouseMove(id, 300, 200);
    pump();
    EXPECT_FALSE(host->isWindow(tip));
}

// A tooltip never stays over what opens above it, nor once the pointer has left the window.
TEST_F(ToolkitTest, TooltipGoesWhenAMenuOrABoxOpensOrThePointerLeaves) {
    // At the first idle moment of the menu's or box's loop: notes the tooltip, then closes it.
    bool looked = false;
    const auto lookThenPress = [&](WindowId owner, WindowId& tipMeanwhile, unsigned key) {
        looked = false;
        // owner and key are copied because they are parameters that end before the handler runs.
        // tipMeanwhile refers to the caller's variable, which lives until the menu or box has
        // closed.
        host->onIdle = [&, owner, key] {
            // One look and one key press per opening; afterwards the handler returns false.
            if (looked) return false;
            looked = true;
            tipMeanwhile = Ex_Window::fromWindow(owner)->tooltipWindow();
            // The key goes to the window opened last, the menu or box, not to the owner. It ends
            // the loop in which Popup or Ex_MessageBox is waiting; without it the test would not
            // come back.
            host->key(host->lastWindow(), key);
            return true;
        };
    };
    struct Case {
        const char* name;
        std::function<void(WindowId owner, WindowId& tipMeanwhile)> open;
    };
    const Case cases[] = {
        {"menu",
         [&](WindowId owner, WindowId& tipMeanwhile) {
             Ex_PopupMenu menu;
             menu.AddItem("一", 1);
             lookThenPress(owner, tipMeanwhile, VK_ESCAPE);
             menu.Popup(owner, 300, 300);
             // The handler refers to variables of this test, so it is taken off before they end.
             host->onIdle = nullptr;
         }},
        {"message box",
         [&](WindowId owner, WindowId& tipMeanwhile) {
             lookThenPress(owner, tipMeanwhile, VK_RETURN);
             Ex_MessageBox(owner, "提示", {});
             host->onIdle = nullptr;
         }},
        {"pointer leaves",
         [this](WindowId owner, WindowId& tipMeanwhile) {
             host->inject(owner, WM_MOUSELEAVE, 0, 0);
             pump();
             tipMeanwhile = Ex_Window::fromWindow(owner)->tooltipWindow();
         }},
    };
    for (const Case& c : cases) {
        Ex_Window window;
        WindowId id = openWindow(window);
        Ex_Button button;
        button.Create(window, 10, 10, 80, 30, {.caption = "按钮"});
        button.TooltipText(std::string("按钮的提示"));
        host->mouseMove(id, 20, 20);
        pump();
        host->advance(400);
        const WindowId tip = window.tooltipWindow();
        ASSERT_NE(tip, 0u) << c.name;
        // Starts with the live tip's id rather than 0, so that the check below fails if the idle
        // handler did not run at all.
        WindowId meanwhile = tip;
        c.open(id, meanwhile);
        EXPECT_EQ(meanwhile, 0u) << c.name;
        EXPECT_FALSE(host->isWindow(tip)) << c.name;
        host->advance(1000);  // nor does it come back by itself
        EXPECT_EQ(window.tooltipWindow(), 0u) << c.name;
    }
}

// The columns holding dark text ink, as [first, last]; {-1, -1} for none.
template <class Pixel>
std::pair<int, int> inkColumns(int width, int height, Pixel pixel) {
    // The outermost pixel on each side is left out, so that a tip's frame does not count as ink.
    // Ink is judged by the green byte, with anything below 96 taken as dark.
    std::pair<int, int> columns{-1, -1};
    for (int x = 1; x < width - 1; ++x)
        for (int y = 1; y < height - 1; ++y)
            if (((pixel(x, y) >> 8) & 0xFF) < 96) {
                if (columns.first < 0) columns.first = x;
                columns.second = x;
            }
    return columns;
}

// The text is measured at the scale it is drawn at: glyphs at 2x are not twice those at 1x, and a
// tip sized at 1x wrapped its last characters out of sight.
TEST_F(ToolkitTest, TooltipTextFitsItsTipAtEveryScale) {
    const std::string text = "我的界面.zip";
    for (const double scale : {1.0, 1.5, 2.0}) {
        // SetUp has already made a host at the default scale, so it is torn down by hand and
        // replaced for each scale. The last one is left for the fixture's own TearDown.
        TearDown();
        host = createMemoryHost();
        setCurrentHost(host.get());
        host->setScale(scale);
        Ex_Init();
        Ex_Window window;
        WindowId id = openWindow(window);
        Ex_Button button;
        button.Create(window, 10, 10, 80, 30, {.caption = "按钮"});
        button.TooltipText(text);
        // Mouse positions are in device pixels: at 2x, the point (20, 20) of the layout is (40,
        // 40).
        host->mouseMove(id, pixelLength(20, scale), pixelLength(20, scale));
        pump();
        host->advance(400);
        const WindowId tip = window.tooltipWindow();
        ASSERT_NE(tip, 0u) << scale;
        // The same text on one line with room to spare.
        Bitmap whole(400, 60, scale);
        {
            Graphics g(whole);
            g.clear(argb(255, 255, 255, 255));
            g.drawString(text, DefaultFont(), argb(255, 0, 0, 0), {5, 3, 390, 54}, nullptr);
        }
        const auto expected = inkColumns(whole.width(), whole.height(), [&](int x, int y) { return whole.pixel(x, y); });
        const auto shown = inkColumns(host->screenWidth(tip), host->screenHeight(tip),
                                      [&](int x, int y) { return host->pixel(tip, x, y); });
        // Two pictures without any ink would both give a width of 0 and compare as equal, so the
        // reference must first be shown to hold text.
        ASSERT_GT(expected.second, expected.first) << scale;
        // Widths are compared, not positions, as the text starts at a different place in the two
        // pictures. A wrapped last character would make the tip's ink narrower than the single
        // line.
        EXPECT_EQ(shown.second - shown.first, expected.second - expected.first) << scale;
    }
}

TEST_F(ToolkitTest, TooltipNearTheScreensCornerStaysOnTheScreen) {
    Ex_Window window;
    const Rect area = host->workArea();
    WindowId id = openWindow(window);
    // Puts the window into the bottom right corner of the work area. The pointer at (190, 90) is
    // then 10 pixels from both borders, so a tip placed below and right of it as usual would run
    // off the screen.
    host->setWindowRect(id, {area.x + area.w - 200, area.y + area.h - 100, 200, 100});
    Ex_Button button;
    button.Create(window, 0, 0, 200, 100, {.caption = "角落"});
    button.TooltipText(std::string("一段相当长的提示文字，比按钮到屏幕边缘的距离还要长"));
    host->mouseMove(id, 190, 90);
    host->advance(400);
    ASSERT_NE(window.tooltipWindow(), 0u);
    const Rect tip = host->windowRect(window.tooltipWindow());
    EXPECT_LE(tip.x + tip.w, area.x + area.w);
    EXPECT_LE(tip.y + tip.h, area.y + area.h);
    EXPECT_LT(tip.y + tip.h, area.y + area.h - 100 + 90);  // above the pointer, not over it
}

}  // namespace
}  // namespace korvana::test

namespace korvana::test {
namespace {

TEST_F(ToolkitTest, DoubleClickOnTheTitleOrTheTopEdgeTogglesMaximise) {
    Ex_Window window;
    WindowId id = openWindow(window, CAPTION_TITLE | CAPTION_CLOSE | CAPTION_MAXIMIZE);
    // y = 15 is on the title label and y = 5 on the strip above it; both have to toggle.
    host->inject(id, WM_LBUTTONDOWN, MK_LBUTTON, packPoint(200, 15));  // a single press only moves
    pump();
    EXPECT_FALSE(host->isMaximized(id));
    host->inject(id, WM_LBUTTONDBLCLK, MK_LBUTTON, packPoint(200, 15));  // on the title label
    pump();
    EXPECT_TRUE(host->isMaximized(id));
    host->inject(id, WM_LBUTTONDBLCLK, MK_LBUTTON, packPoint(200, 5));  // an empty spot near the top
    pump();
    EXPECT_FALSE(host->isMaximized(id));
    // The window was restored by the double click before, so this one would maximise it again if
    // the whole surface reacted.
    host->inject(id, WM_LBUTTONDBLCLK, MK_LBUTTON, packPoint(200, 150));  // lower down: no toggle
    pump();
    EXPECT_FALSE(host->isMaximized(id));
}

}  // namespace
}  // namespace korvana::test
