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
        {dir / "empty", "a"}, {dir / "stale", "b"}, {dir / "first", "c"}, {dir / "second", "d"}};
    const auto found = findGameInWinePrefixes(prefixes);
    ASSERT_TRUE(found);
    EXPECT_TRUE(std::filesystem::equivalent(*found, first)) << *found;

    EXPECT_FALSE(findGameInWinePrefixes({prefixes[0], prefixes[1]}));
    EXPECT_FALSE(findGameInWinePrefixes({}));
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
