// Finding the game in the Wine prefixes players use.
#include <gtest/gtest.h>

#include "game/game_folder.h"
#include "support/temp_dir.h"
#include "support/wine_prefix_fixture.h"

namespace korvana {
namespace {

using test::TempDir;
using test::writeWinePrefixNamingGame;

TEST(GameSearch, TheFirstPrefixWhoseFolderHoldsTheGameWins) {
    TempDir dir;
    std::filesystem::create_directories(dir / "empty");        // no registry at all
    writeWinePrefixNamingGame(dir / "stale", false);             // names a folder that is gone
    const auto first = writeWinePrefixNamingGame(dir / "first");
    writeWinePrefixNamingGame(dir / "second");
    const std::vector<WinePrefix> prefixes{
        {dir / "empty", "a", {}}, {dir / "stale", "b", {}}, {dir / "first", "c", {}}, {dir / "second", "d", {}}};
    const auto found = findGameInWinePrefixes(prefixes);
    ASSERT_TRUE(found);
    EXPECT_TRUE(std::filesystem::equivalent(*found, first)) << *found;

    EXPECT_FALSE(findGameInWinePrefixes({prefixes[0], prefixes[1]}));
    EXPECT_FALSE(findGameInWinePrefixes({}));
}

// A stale value of one registry view does not hide a good one of the other, in either order.
TEST(GameSearch, EachRegistryViewIsTriedThirtyTwoBitFirst) {
    struct Case {
        const char* wow6432;  // the folder each view names below drive_c
        const char* native;
        const char* found;
    };
    for (const Case& c : {Case{"Games\\\\LOL", "Gone", "Games/LOL"}, Case{"Gone", "Games\\\\LOL", "Games/LOL"},
                          Case{"Games\\\\LOL", "Other", "Games/LOL"}}) {
        TempDir dir;
        test::writeWinePrefixNamingGame(dir / "prefix");
        test::writeBytes(dir / "prefix/drive_c/Other/TCLS/Client.exe", "MZ");
        test::writeBytes(dir / "prefix/drive_c/Other/Game/ClientZips.txt", "");
        test::writeBytes(dir / "prefix/system.reg",
                         std::string("WINE REGISTRY Version 2\n\n[Software\\\\Tencent\\\\LOL] 1\n\"InstallPath\"=\"C:\\\\") +
                             c.native + "\"\n\n[Software\\\\Wow6432Node\\\\Tencent\\\\LOL] 1\n\"InstallPath\"=\"C:\\\\" +
                             c.wow6432 + "\"\n");
        const auto found = findGameInWinePrefixes({{dir / "prefix", "p", {}}});
        ASSERT_TRUE(found) << c.wow6432 << " " << c.native;
        EXPECT_TRUE(std::filesystem::equivalent(*found, dir / "prefix/drive_c" / c.found)) << *found;
    }
}

TEST(GameSearch, TheGameFolderCheckNeedsBothMarks) {
    TempDir dir;
    EXPECT_FALSE(isGameFolder(""));
    EXPECT_FALSE(isGameFolder(dir.path().string()));
    test::writeBytes(dir / "tcls/client.EXE", "MZ");  // names match without regard to case
    EXPECT_FALSE(isGameFolder(dir.path().string()));
    test::writeBytes(dir / "GAME/ClientZips.txt", "");
    EXPECT_TRUE(isGameFolder(dir.path().string()));
}

}  // namespace
}  // namespace korvana
