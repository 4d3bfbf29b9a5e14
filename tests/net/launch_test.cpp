#include "platform/launch.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace korvana {
namespace {

TEST(WinePrefix, IsTheNearestAncestorHoldingDriveC) {
    test::TempDir dir;
    const auto prefix = dir / "wine";
    const auto game = prefix / "drive_c" / "Games" / "LOL";
    std::filesystem::create_directories(game);
    EXPECT_EQ(winePrefixHolding(game / "资源下载.exe"), prefix);
    EXPECT_EQ(winePrefixHolding(game), prefix);
    EXPECT_EQ(winePrefixHolding(dir / "elsewhere"), std::filesystem::path());
}

TEST(Browser, OpensOnlyWebAddresses) {
    EXPECT_FALSE(openAddressInBrowser("file:///etc/passwd"));
    EXPECT_FALSE(openAddressInBrowser("javascript:alert(1)"));
    EXPECT_FALSE(openAddressInBrowser(""));
}

}  // namespace
}  // namespace korvana
