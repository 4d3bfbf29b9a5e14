#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/host/memory_host.h"

namespace korvana {
namespace {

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
    std::vector<std::pair<unsigned, WParam>> ticks = {{WM_TIMER, 1}, {WM_TIMER, 1}, {WM_TIMER, 2}};
    EXPECT_EQ(received, ticks);
    host.killTimer(window, 1);
    received.clear();
    host.advance(200);
    EXPECT_EQ(received, (std::vector<std::pair<unsigned, WParam>>{{WM_TIMER, 2}}));
}

TEST_F(MemoryHostTest, AKilledTimersPendingTickIsDropped) {
    host.setTimer(window, 1, 10);
    host.delay(15);
    host.killTimer(window, 1);
    host.processPending();
    EXPECT_TRUE(received.empty());
}

TEST_F(MemoryHostTest, MessagesForADestroyedWindowAreDropped) {
    host.postMessage(window, 0x0400, 0, 0);
    host.destroyWindow(window);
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
    EXPECT_EQ(host.windowRect(window), (Rect{0, 0, 100, 80}));
}

TEST_F(MemoryHostTest, LoopWithNothingScriptedEndsInsteadOfHanging) {
    host.setTimer(window, 1, 500);  // a blinking caret never ends by itself
    Message message;
    int ticks = 0;
    while (host.getMessage(message)) {
        host.dispatch(message);
        ++ticks;
    }
    EXPECT_GT(ticks, 0);
}

}  // namespace
}  // namespace korvana
