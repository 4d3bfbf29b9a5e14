/*
 * Checks that a BackgroundLanes request that hangs under one name does not delay another name,
 * that its own name is refused meanwhile, and that the name is accepted again once the lanes are
 * idle.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "app/window/background_work.h"

namespace korvana::test {
namespace {

// Polls for at least two seconds before giving up, so a missing result fails the test instead of
// hanging it.
template <class Condition>
bool becomes(Condition condition) {
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(BackgroundLanes, ARequestThatHangsHoldsUpNoOther) {
    BackgroundLanes lanes;
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    std::atomic<bool> queryDone{false};
    ASSERT_TRUE(lanes.run("update", [answered] { answered.wait(); }));  // a server that does not answer
    ASSERT_TRUE(lanes.run("query", [&] { queryDone = true; }));
    EXPECT_TRUE(becomes([&] { return queryDone.load(); }));
    EXPECT_FALSE(lanes.idle());
    // The same request is not taken twice while it runs.
    EXPECT_FALSE(lanes.run("update", [] {}));
    answer.set_value();
    EXPECT_TRUE(becomes([&] { return lanes.idle(); }));
    EXPECT_TRUE(lanes.run("update", [] {}));
}

}  // namespace
}  // namespace korvana::test
