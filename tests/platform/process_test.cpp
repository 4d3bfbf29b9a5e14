#include "platform/desktop/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "support/temp_dir.h"

namespace korvana {
namespace {

TEST(StartDetached, WhenEndedRunsOnceTheProgramHasEnded) {
    test::TempDir dir;
    const auto marker = dir / "marker";
    std::promise<bool> ended;
    auto seen = ended.get_future();
    // The program leaves its mark only at its very end: whenEnded must come after it.
    ASSERT_TRUE(startDetached({"sh", "-c", "sleep 0.3; echo done > \"$1\"", "sh", marker.string()}, {},
                              [&] { ended.set_value(std::filesystem::exists(marker)); }));
    ASSERT_EQ(seen.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(seen.get());
}

}  // namespace
}  // namespace korvana
