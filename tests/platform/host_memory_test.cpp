/*
 * Drives the in-memory window host without a real display: tests create a window, feed it time,
 * messages or clicks, and look at what its window procedure received. Time moves when a test asks
 * for it or while the message loop waits, so timer results can be worked out beforehand. Messages
 * that are posted, and calls from other threads, wait until the window's thread processes them,
 * while sendMessage takes effect before it returns. The last test repeats the basics at several
 * scales, where the screen counts pixels and the window counts layout units.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "platform/host/memory_host.h"

namespace korvana {
namespace {

// Gives a test one window at (0, 0), 100 by 80, whose procedure records the code and first
// parameter of a message and then hands it to the default handling. Recording does not replace the
// default behaviour, so commands still take effect.
class MemoryHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowSetup setup;
        setup.rect = {0, 0, 100, 80};
        window = host.createWindow(setup);
        host.setWindowProc(window, [this](WindowId w, unsigned code, WParam wp, LParam lp) -> LResult {
            received.push_back({code, wp});
            return host.defaultProc(w, code, wp, lp);
        });
    }
    MemoryHost host;
    WindowId window = 0;
    std::vector<std::pair<unsigned, WParam>> received;
};

TEST_F(MemoryHostTest, TimersTickOnTheTestClock) {
    host.setTimer(window, 1, 50);
    host.setTimer(window, 2, 120);
    host.advance(130);
    // The 50 ms timer falls due at 50 and 100, the other at 120. The order of the list matters as
    // well: ticks arrive by due time, not grouped by timer.
    std::vector<std::pair<unsigned, WParam>> ticks = {{WM_TIMER, 1}, {WM_TIMER, 1}, {WM_TIMER, 2}};
    EXPECT_EQ(received, ticks);
    host.killTimer(window, 1);
    received.clear();
    host.advance(200);
    // The clock stands at 130 and moves on to 330. Timer 2 is due at 240 and next at 360, so it
    // ticks once; timer 1 has been killed.
    EXPECT_EQ(received, (std::vector<std::pair<unsigned, WParam>>{{WM_TIMER, 2}}));
}

TEST_F(MemoryHostTest, AKilledTimersPendingTickIsDropped) {
    host.setTimer(window, 1, 10);
    // Lets the tick at 10 ms fall due without delivering it. The final check would also fail if
    // delay itself had handed it to the window.
    host.delay(15);
    host.killTimer(window, 1);
    host.processPending();
    EXPECT_TRUE(received.empty());
}

TEST_F(MemoryHostTest, MessagesForADestroyedWindowAreDropped) {
    host.postMessage(window, 0x0400, 0, 0);
    host.destroyWindow(window);
    // Whatever the window was sent while being destroyed does not count; only the message posted
    // earlier is of interest.
    received.clear();
    host.processPending();
    EXPECT_TRUE(received.empty());
}

TEST_F(MemoryHostTest, CallFromAWorkerRunsOnTheWindowThread) {
    std::thread::id windowThread = std::this_thread::get_id(), ranOn;
    std::atomic<int> result{0};
    std::thread worker([&] {
        result = host.call([&] {
            ranOn = std::this_thread::get_id();
            return 42;
        });
    });
    // The worker stays inside call until this thread has run its function, so joining it before
    // pumping messages would block both for ever. Zero stands for "not done yet", which is why the
    // function must return something else.
    while (result == 0) {
        Message message;
        if (host.peekMessage(message)) host.dispatch(message);
        else std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(ranOn, windowThread);
}

TEST_F(MemoryHostTest, MaximiseUsesTheWindowsAnswerAndRestoreGoesBack) {
    host.setWindowProc(window, [this](WindowId w, unsigned code, WParam wp, LParam lp) -> LResult {
        if (code == WM_GETMINMAXINFO) {
            // The last parameter carries the address of the structure to fill in. Returning
            // without the default handling leaves this answer as it is, and the message is not
            // recorded.
            reinterpret_cast<MinMaxInfo*>(lp)->maximized = {-7, -7, 1934, 1054};
            return 0;
        }
        received.push_back({code, wp});
        return host.defaultProc(w, code, wp, lp);
    });
    host.sendMessage(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(host.windowRect(window), (Rect{-7, -7, 1934, 1054}));
    EXPECT_EQ(received.back(), (std::pair<unsigned, WParam>{WM_SIZE, SIZE_MAXIMIZED}));
    host.sendMessage(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    // The rectangle from before the maximise has to be remembered by the host, since the maximised
    // one has replaced it.
    EXPECT_EQ(host.windowRect(window), (Rect{0, 0, 100, 80}));
}

// A window manager that maps a restored window in time, or only later.
class LateMapHost : public MemoryHost {
public:
    explicit LateMapHost(bool mapsInTime) : mapsInTime_(mapsInTime) {}
    // Plays the window manager's late notice by clearing the minimised state from outside.
    void windowManagerMapped(WindowId window) { noteMinimized(window, false); }

protected:
    // The answer tells the host whether the window came up in time; on false it has to keep the
    // window marked as minimised.
    bool nativeRestore(WindowId) override { return mapsInTime_; }

private:
    bool mapsInTime_;
};

TEST(LateMapHost, ARestoreNotMappedInTimeStaysMinimisedUntilTheMapComes) {
    for (const bool inTime : {true, false}) {
        LateMapHost host(inTime);
        WindowSetup setup;
        setup.rect = {0, 0, 100, 80};
        const WindowId window = host.createWindow(setup);
        // Maximising is tried as well, because it too brings a minimised window back and must
        // follow the same rule.
        for (const WParam command : {SC_RESTORE, SC_MAXIMIZE}) {
            host.sendMessage(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            ASSERT_TRUE(host.isMinimized(window));
            host.sendMessage(window, WM_SYSCOMMAND, command, 0);
            EXPECT_EQ(host.isMinimized(window), !inTime) << inTime << " " << command;
            // In the timely case the window is already up, so the notice must change nothing.
            host.windowManagerMapped(window);
            EXPECT_FALSE(host.isMinimized(window));
        }
    }
}

TEST_F(MemoryHostTest, LoopWithNothingScriptedEndsInsteadOfHanging) {
    host.setTimer(window, 1, 500);  // a blinking caret never ends by itself
    Message message;
    int ticks = 0;
    // The timer could supply ticks without end, so this loop finishes only because getMessage
    // returns false at some point. The count afterwards shows that it delivered something first.
    while (host.getMessage(message)) {
        host.dispatch(message);
        ++ticks;
    }
    EXPECT_GT(ticks, 0);
}

TEST(ScaledMemoryHost, ScreensAreScaledAndPointsComeBackInLayoutUnits) {
    struct Case {
        double scale;
        int pixelX, pixelY;  // a point of the screen
        int layoutX, layoutY;  // where the window gets it
    };
    // Pixels are divided by the scale and rounded down: 51 / 2 gives 25, and 2 / 1.5 gives 1. The
    // last case is the final pixel of a 300 by 240 screen; rounding up would put it at (100, 80),
    // outside the window.
    const Case cases[] = {
        {1, 51, 31, 51, 31}, {2, 51, 31, 25, 15}, {2, 50, 30, 25, 15},
        {1.5, 3, 3, 2, 2},   {1.5, 2, 2, 1, 1},   {3, 299, 239, 99, 79},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        MemoryHost host;
        host.setScale(c.scale);
        WindowSetup setup;
        setup.rect = {10, 20, 100, 80};
        const WindowId window = host.createWindow(setup);
        std::vector<std::pair<unsigned, LParam>> mouse;
        host.setWindowProc(window, [&](WindowId w, unsigned code, WParam wp, LParam lp) -> LResult {
            if (code == WM_MOUSEMOVE || code == WM_LBUTTONDOWN || code == WM_LBUTTONUP) mouse.emplace_back(code, lp);
            return host.defaultProc(w, code, wp, lp);
        });
        // The window keeps its layout rectangle; the screen holds scale × its pixels.
        EXPECT_EQ(host.windowRect(window), (Rect{10, 20, 100, 80}));
        EXPECT_EQ(host.screenWidth(window), std::lround(100 * c.scale));
        EXPECT_EQ(host.screenHeight(window), std::lround(80 * c.scale));
        // The point is relative to the window, not to the desktop: at scale 1 it arrives unchanged
        // although the window stands at (10, 20).
        host.click(window, c.pixelX, c.pixelY);
        host.processPending();
        const LParam at = packPoint(c.layoutX, c.layoutY);
        EXPECT_EQ(mouse, (std::vector<std::pair<unsigned, LParam>>{{WM_MOUSEMOVE, at}, {WM_LBUTTONDOWN, at}, {WM_LBUTTONUP, at}}));
        // The hit test the window manager asks for is asked in layout units too.
        int askedX = -1, askedY = -1;
        host.setHitTest(window, [&](int x, int y) {
            askedX = x;
            askedY = y;
            return HitArea::Caption;
        });
        EXPECT_EQ(host.hitTest(window, c.pixelX, c.pixelY), HitArea::Caption);
        EXPECT_EQ(std::pair(askedX, askedY), std::pair(c.layoutX, c.layoutY));
        // A resize follows into the screen.
        host.setWindowRect(window, {10, 20, 60, 40});
        EXPECT_EQ(host.screenWidth(window), std::lround(60 * c.scale));
    }
}

}  // namespace
}  // namespace korvana
