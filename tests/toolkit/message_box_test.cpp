/*
 * Exercises the modal message box and the notices built on it. Ex_MessageBox blocks in a loop of
 * its own, so each test first installs an idle callback that acts on the open box, then checks the
 * code returned. What can only be seen while the box lives, such as its size, place or colours, is
 * captured in the onCreated callback. In the last two tests a worker thread asks for the notice,
 * and the window thread has to keep dispatching messages until the answer arrives.
 */
#include "app/window_notice.h"
#include "toolkit/message_box.h"
#include "toolkit/text_control.h"
#include "toolkit/toolkit_fixture.h"

#include <atomic>
#include <thread>

namespace korvana::test {
namespace {

class MessageBoxTest : public ToolkitTest {
protected:
    // Runs the actions one per idle moment of the box's loop; `box` is the box window.
    void script(std::vector<std::function<void(WindowId box)>> actions) {
        steps = std::move(actions);
        next = 0;
        // While no box is found the callback returns false and uses up no step, so the script
        // cannot run ahead of the box's creation.
        host->onIdle = [this] {
            if (next >= steps.size()) return false;
            WindowId box = 0;
            // If several windows match, the last one in the host's list is used.
            for (WindowId w : host->windowIds())
                if (Ex_Window* window = Ex_Window::fromWindow(w); window && window->property("Ex_Wnd_Flags") == 3) box = w;
            if (!box) return false;
            // The index moves on before the step runs, so a step that reaches the idle callback
            // again does not repeat itself.
            steps[next++](box);
            return true;
        };
    }
    std::vector<std::function<void(WindowId)>> steps;
    size_t next = 0;
};

TEST_F(MessageBoxTest, EveryButtonSetAnswersEnterEscapeAndClose) {
    struct Case {
        int set;
        int enter;  // the right-most button has the focus
    };
    // Enter does not always mean agreement: set 4 answers 6 here, while its yes button answers 5
    // in the next test.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 4}, {3, 1}, {4, 6}, {5, 1}};
    for (const Case& c : cases) {
        // The key is posted, so the idle step has returned before the box's loop handles it.
        script({[](WindowId box) { currentHost().postMessage(box, WM_KEYDOWN, VK_RETURN, 1); }});
        EXPECT_EQ(Ex_MessageBox(0, "问题", {.buttons = c.set}), c.enter) << c.set;
        script({[](WindowId box) { currentHost().postMessage(box, WM_KEYDOWN, VK_ESCAPE, 1); }});
        // Escape gives 1 for every set, even for set 0, whose Enter gives 0.
        EXPECT_EQ(Ex_MessageBox(0, "问题", {.buttons = c.set}), 1) << c.set;
        // With the default width of 320 this is the point (285, 12), on the close button. The text
        // must stay short, since a wider box would move the button.
        script({[this](WindowId box) { host->click(box, 320 - 45 + 10, 12); }});
        EXPECT_EQ(Ex_MessageBox(0, "问题", {.buttons = c.set}), 1) << c.set;
    }
}

TEST_F(MessageBoxTest, AltYAnswersYesAndButtonsClickTheirCode) {
    script({[this](WindowId box) { host->key(box, 'Y', true); }});
    EXPECT_EQ(Ex_MessageBox(0, "确定吗？", {.buttons = 4, .icon = MB_ICONQUESTION}), 5);
    // "是(&Y)" is the third button from the right: x = 320 - 3 * 75 - 10
    script({[this](WindowId box) { host->click(box, 320 - 225 - 10 + 20, 150 - 36 + 10); }});
    EXPECT_EQ(Ex_MessageBox(0, "确定吗？", {.buttons = 3}), 5);
    // Only the first box was given an icon, so exactly one beep is expected from the two boxes.
    EXPECT_EQ(host->beeps(), (std::vector<int>{MB_ICONQUESTION}));
}

TEST_F(MessageBoxTest, SizesPlacementAndText) {
    struct Seen {
        int w = 0, h = 0;
        Rect rect;
    } empty, longLine, tall;
    // The returned callback keeps a reference to seen, so the structure passed in must outlive the
    // call that shows the box.
    auto measure = [this](Seen& seen) {
        return [this, &seen](WindowId box, int w, int h) {
            seen.w = w;
            seen.h = h;
            seen.rect = host->windowRect(box);
        };
    };
    auto closeBox = [](WindowId box) { currentHost().postMessage(box, WM_CLOSE, 0, 0); };
    script({closeBox});
    Ex_MessageBox(0, "", {.onCreated = measure(empty)});
    EXPECT_EQ(empty.w, 320);
    EXPECT_EQ(empty.h, 150);
    Rect area = host->workArea();
    // A box without an owner is centred in the work area: in one 1000 wide that starts at 0, x
    // would be (1000 - 320) / 2 = 340.
    EXPECT_EQ(empty.rect, (Rect{area.x + (area.w - 320) / 2, area.y + (area.h - 150) / 2, 320, 150}));
    script({closeBox});
    Ex_MessageBox(0, std::string(300, 'x'), {.icon = MB_ICONINFORMATION, .onCreated = measure(longLine)});
    EXPECT_GT(longLine.w, 320);
    // The position is worked out from the widened box; keeping the x of a 320 wide one would leave
    // it off centre.
    EXPECT_EQ(longLine.rect.x, area.x + (area.w - longLine.w) / 2);  // centred again
    script({closeBox});
    // Seven short lines need no extra width but more height than the default 150 offers.
    Ex_MessageBox(0, "一\n二\n三\n四\n五\n六\n七", {.onCreated = measure(tall)});
    EXPECT_GT(tall.h, 150);
}

TEST_F(MessageBoxTest, OwnerClicksAreIgnoredAndItsKeysGoToTheBox) {
    Ex_Window owner;
    WindowId ownerId = openWindow(owner);
    Ex_Button button;
    button.Create(owner, 10, 40, 80, 30, {.caption = "主窗口"});
    EventLog log;
    log.hook(button, {EV_CLICK});
    int ticks = 0;
    owner.OnMessage([&](Ex_Window&, unsigned message, WParam, LParam) -> LResult {
        if (message == WM_TIMER) ++ticks;
        return -1;
    });
    host->setTimer(ownerId, 7, 100);
    WindowId activeAfterClick = 0;
    // Starts with the value that fails the check below, so a step that never ran cannot pass
    // unnoticed.
    HitArea ownerSpot = HitArea::Caption;
    // The point (20, 50) lies inside the button, which covers 10 to 90 across and 40 to 70 down,
    // so a click that got through would be logged.
    script({[this, ownerId](WindowId) { host->click(ownerId, 20, 50); },
            [this, ownerId, &activeAfterClick, &ownerSpot](WindowId) {
                // Read one idle moment after the click, when the loop has had its chance to handle
                // it.
                activeAfterClick = host->activeWindow();
                ownerSpot = host->hitTest(ownerId, 200, 150);
                // At one tick per 100 ms this yields the three ticks expected below, with the box
                // still open.
                host->advance(300);  // the owner's timers keep running
                // The key is addressed to the owner, yet the box has to end with 1, the code for
                // Escape.
                host->key(ownerId, VK_ESCAPE);  // the keyboard stays with the box
            }});
    WindowId box = 0;
    EXPECT_EQ(Ex_MessageBox(ownerId, "提示",
                            {.icon = MB_ICONWARNING,
                             .onCreated = [&box](WindowId w, int, int) { box = w; },
                             .showEffect = 7,
                             .closeEffect = 2}),
              1);
    EXPECT_TRUE(log.events.empty());
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(activeAfterClick, box);  // a press on the owner brings the box back to the front
    // An empty spot of the owner starts no window move meanwhile (the window manager would take
    // the next press, the one meant for the box, to end it).
    EXPECT_EQ(ownerSpot, HitArea::Client);
    // The same spot answers as caption again once the box has closed, so the change must be undone
    // on the way out.
    EXPECT_EQ(host->hitTest(ownerId, 200, 150), HitArea::Caption);
    host->killTimer(ownerId, 7);
}

TEST_F(MessageBoxTest, ClosingAStackedBoxRepaintsWhatLayUnderItAndReturnsTheKeyboard) {
    Ex_Window owner;
    WindowId ownerId = openWindow(owner);
    WindowId lower = 0, upper = 0;
    int lowerPaints = 0, lowerPaintsBeforeClose = 0;
    // Neither box answers -1 in this test, so the value shows that the upper box never returned.
    int upperResult = -1;
    // These steps hide the fixture's member of the same name and take no window: with two boxes
    // open, each step names the one it means.
    std::vector<std::function<void()>> steps = {
        [&] {
            // The replacement procedure needs the old one, which is known only after setWindowProc
            // returns. The shared pointer is captured empty and filled by the assignment, and the
            // lambda keeps it alive.
            auto previous = std::make_shared<WindowProc>();
            *previous = host->setWindowProc(lower, [&lowerPaints, previous](WindowId w, unsigned m, WParam wp, LParam lp) {
                if (m == WM_PAINT) ++lowerPaints;
                return (*previous)(w, m, wp, lp);
            });
            // A second notice opens over the first (a worker's answer arriving meanwhile).
            host->post([&] {
                // This call runs nested inside the lower box's loop, so the upper box has to
                // finish before the lower call can return.
                upperResult = Ex_MessageBox(ownerId, "上面的", {.onCreated = [&upper](WindowId w, int, int) { upper = w; },
                                                                 .closeEffect = 2});
            });
        },
        [&] {
            // The count is taken just before the upper box closes, so paints caused by its opening
            // do not satisfy the final check.
            lowerPaintsBeforeClose = lowerPaints;
            host->key(upper, VK_RETURN);
        },
        [&] {
            EXPECT_FALSE(host->isWindow(upper));
            EXPECT_EQ(host->activeWindow(), lower);
            // Sending the key to whichever window is active also proves the handover: it must end
            // the lower box with 1.
            host->key(host->activeWindow(), VK_ESCAPE);
        },
    };
    size_t step = 0;
    host->onIdle = [&] {
        if (step >= steps.size()) return false;
        steps[step++]();
        return true;
    };
    EXPECT_EQ(Ex_MessageBox(ownerId, "下面的", {.onCreated = [&lower](WindowId w, int, int) { lower = w; }}), 1);
    EXPECT_EQ(upperResult, 0);
    EXPECT_GT(lowerPaints, lowerPaintsBeforeClose);  // the box below painted itself again
}

TEST_F(MessageBoxTest, LongLinesWidenTheBoxUpToTheScreenThenWrap) {
    const Rect area = host->workArea();
    struct Case {
        std::string text;
        bool wraps;
    };
    std::string longLine;
    // Five characters repeated 120 times make 600 without a line break, so the added height can
    // only come from wrapping.
    for (int i = 0; i < 120; ++i) longLine += "很长的一行";  // several screens wide
    const Case cases[] = {{std::string(60, 'x'), false}, {longLine, true}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        Rect placed;
        script({[](WindowId box) { currentHost().postMessage(box, WM_CLOSE, 0, 0); }});
        Ex_MessageBox(0, c.text, {.icon = MB_ICONINFORMATION, .onCreated = [&](WindowId box, int bw, int bh) {
                                      w = bw;
                                      h = bh;
                                      placed = host->windowRect(box);
                                  }});
        // Even the longest text must leave at least 80 pixels of the work area's width free.
        EXPECT_LE(w, area.w - 80) << c.text;
        // Height is the sign of wrapping: the 60 letters widen the box but keep it at 150, while
        // the long line makes it taller.
        EXPECT_EQ(h > 150, c.wraps) << c.text;
        EXPECT_GE(placed.x, area.x);
        EXPECT_LE(placed.x + placed.w, area.x + area.w);
    }
}

TEST_F(MessageBoxTest, BoxTakesTheOwnersLookOrTheLightBlueDefault) {
    Ex_Window owner;
    WindowId ownerId = openWindow(owner);  // theme colour RGB 40, 60, 90
    Rgb seen = 0;
    int layered = 0;
    // Runs from onCreated because the window object can be asked only while the box exists.
    auto look = [&](WindowId box, int, int) {
        Ex_Window* w = Ex_Window::fromWindow(box);
        seen = w->themeColour();
        layered = w->layeredAlpha();
    };
    script({[](WindowId box) { currentHost().postMessage(box, WM_CLOSE, 0, 0); }});
    Ex_MessageBox(ownerId, "有主", {.onCreated = look});
    EXPECT_EQ(seen, makeRgb(40, 60, 90));
    // The owned box reports -1 where the box without an owner reports an alpha of 210 below.
    EXPECT_EQ(layered, -1);
    script({[](WindowId box) { currentHost().postMessage(box, WM_CLOSE, 0, 0); }});
    Ex_MessageBox(0, "无主", {.onCreated = look});
    EXPECT_EQ(seen, makeRgb(0, 136, 255));
    EXPECT_EQ(layered, 210);
}

TEST_F(MessageBoxTest, NoticeFromAWorkerThreadWaitsForItsAnswer) {
    Ex_Window owner;
    WindowId ownerId = openWindow(owner);
    WindowNotice notice(*host, ownerId);
    // Without this call the notice would be held back, as the next test shows, and no box would
    // appear.
    notice.windowShown();
    script({[this](WindowId box) { host->key(box, 'Y', true); }});
    // The worker writes the answer while this thread polls it.
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = notice.showNotice("继续吗？", NoticeIcon::Question, NoticeButtons::YesNo, "Korvana"); });
    // the window thread serves the worker's call in its loop
    for (int i = 0; i < 1000 && answer == -1; ++i) {
        // peekMessage does not wait, so an empty queue costs a short sleep. A single dispatch can
        // last for the whole life of the box, since its loop runs inside it.
        Message message;
        if (host->peekMessage(message)) host->dispatch(message);
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Joining before the loop would block both threads: the worker waits for an answer that only
    // this thread can produce.
    worker.join();
    EXPECT_EQ(answer, 5);
}

TEST_F(MessageBoxTest, AWorkersNoticeWaitsUntilTheWindowIsShown) {
    Ex_Window owner;
    WindowId ownerId = openWindow(owner);
    WindowNotice notice(*host, ownerId);
    script({[this](WindowId box) { host->key(box, VK_RETURN); }});
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = notice.showNotice("找不到游戏", NoticeIcon::Error, NoticeButtons::Ok, std::nullopt); });
    // Stops as soon as an answer is in, so the number of rounds is an upper limit and not a fixed
    // delay.
    const auto pump = [&](int rounds) {
        for (int i = 0; i < rounds && answer == -1; ++i) {
            Message message;
            if (host->peekMessage(message)) host->dispatch(message);
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    // These rounds give the worker time to make its request, which must stay unanswered while the
    // window is not reported as shown.
    pump(100);
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(host->windowIds().size(), 1u);  // no box before the window stands
    // Releases the waiting notice: the box opens during the next rounds, and the scripted Enter
    // answers 0.
    notice.windowShown();
    pump(1000);
    worker.join();
    EXPECT_EQ(answer, 0);
}

}  // namespace
}  // namespace korvana::test
