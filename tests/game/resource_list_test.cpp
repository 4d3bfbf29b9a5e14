/*
 * Checks how the program's entries are put into and taken out of ClientZips.txt without disturbing
 * lines of the game or of other tools. A rebuild removes the entries it manages, squeezes the
 * blank lines and appends those of the mounted categories in a fixed order. The tests set the
 * state's folder and fields, run one operation and compare the file byte for byte, because line
 * breaks, blank lines and even zero bytes are part of the result. The text helpers are also tested
 * alone, without a folder.
 */
#include "game/resource_list.h"

#include <gtest/gtest.h>
#include <algorithm>

#include "game/mount_state.h"
#include "support/game_fixture.h"

namespace korvana {
namespace {

using test::GameFolderFixture;

// Runs a rebuild on a list with the named categories mounted (all others empty).
std::string rebuilt(std::string_view list, std::initializer_list<std::string_view> mounted) {
    GameFolderFixture game(list);
    WindowState state;
    state.gameFolderEdit.set(game.root().string());
    // Sets every category field, also to empty, so the result depends on the mounted names alone.
    for (auto [name, field] : state.categoryEntries()) {
        const bool isMounted = std::find(mounted.begin(), mounted.end(), name) != mounted.end();
        field->set(isMounted ? categoryEntryText(name) : "");
    }
    EXPECT_TRUE(rebuildResourceList(state, FileWork(gameOf(state))));
    // The state keeps the list text as well, and it must equal what was written to disk.
    EXPECT_EQ(state.ClientZips配置.get(), game.resourceList());
    return game.resourceList();
}

TEST(ResourceList, RebuildCases) {
    struct Case {
        const char* name;
        std::string list;
        std::initializer_list<std::string_view> mounted;
        std::string expected;
    };
    // In the worked example zrbk.zip goes because 载入边框 is not mounted, Yasuo.zip gets the break it
    // lacked, and kvui.zip follows it. Where an entry stood on the first line, its break remains
    // and the list starts with an empty line. The order is fixed by the program: 守卫皮肤 is named
    // first, yet kvui.zip comes before swpf.zip, which as the last possible entry has no break
    // after it. The explicit lengths 14 and 16 are needed because a plain literal would end at the
    // zero byte.
    const Case cases[] = {
        {"worked example", "Aatrox.zip\r\nKorvana\\zrbk.zip\r\nYasuo.zip", {"界面UI"},
         "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\kvui.zip\r\n"},
        {"no break at the end", "Aatrox.zip", {"界面UI"}, "Aatrox.zip\r\nKorvana\\kvui.zip\r\n"},
        {"own empty lines go", "A.zip\r\n\r\n\r\nB.zip\r\n", {}, "A.zip\r\nB.zip\r\n"},
        {"entry twice is listed once", "Korvana\\kvui.zip\r\nA.zip\r\nkorvana\\KVUI.zip\r\n", {"界面UI"},
         "\r\nA.zip\r\nKorvana\\kvui.zip\r\n"},
        {"fixed order, ends with the last entry", "A.zip\r\n", {"守卫皮肤", "界面UI"},
         "A.zip\r\nKorvana\\kvui.zip\r\nKorvana\\swpf.zip"},
        {"missing list", "", {"载入边框"}, "\r\nKorvana\\zrbk.zip\r\n"},
        // Another tool's line that contains an entry inside a longer name stays whole.
        {"longer line kept", "mods\\Korvana\\bg.zip.bak\r\nKorvana\\bg.zip\r\n", {},
         "mods\\Korvana\\bg.zip.bak\r\n"},
        {"bytes after a zero byte kept", std::string("A\0B.zip\r\nC.zip", 14), {},
         std::string("A\0B.zip\r\nC.zip\r\n", 16)},
    };
    for (const Case& c : cases) EXPECT_EQ(rebuilt(c.list, c.mounted), c.expected) << c.name;
}

// The second rebuild starts from the output of the first, so its own entries must be found,
// removed and put back with no break gained or lost.
TEST(ResourceList, RebuildIsIdempotent) {
    const std::string once = rebuilt("A.zip\r\nKorvana\\bg.zip\r\n", {"界面UI", "载入边框"});
    EXPECT_EQ(rebuilt(once, {"界面UI", "载入边框"}), once);
}

TEST(ResourceList, AddAndDropEntries) {
    GameFolderFixture game("A.zip\r\nKorvana\\mine.zip\r\nB.zip");
    WindowState state;
    state.gameFolderEdit.set(game.root().string());
    // The entry is already in the middle of the list. Adding takes it out there and puts it at the
    // end, so it is never listed twice.
    ASSERT_TRUE(addResourceEntry(state, FileWork(gameOf(state)), "Korvana\\mine.zip"));
    EXPECT_EQ(game.resourceList(), "A.zip\r\nB.zip\r\nKorvana\\mine.zip");
    ASSERT_TRUE(addResourceEntry(state, FileWork(gameOf(state)), "Korvana\\mine.zip"));  // already last: same lines
    EXPECT_EQ(game.resourceList(), "A.zip\r\nB.zip\r\nKorvana\\mine.zip");
    // Dropping the last entry leaves the break that stood before it, so the list now ends with
    // one.
    ASSERT_TRUE(dropResourceEntry(state, FileWork(gameOf(state)), "Korvana\\mine.zip"));
    EXPECT_EQ(game.resourceList(), "A.zip\r\nB.zip\r\n");
}

TEST(ResourceList, SqueezeCollapsesOnlyCrLfRuns) {
    // Three or four CR LF in a row become one, also at the start of the text. Pairs of bare LF or
    // bare CR stay as they are.
    EXPECT_EQ(squeezeBlankLineText("\r\n\r\n\r\nA\r\n\r\n\r\n\r\nB\n\nC\r\r"), "\r\nA\r\nB\n\nC\r\r");
}

// The squeeze is one pass over a list of any size; it must come to what replacing "CR LF CR LF"
// by "CR LF" until none is left gives, whatever the mix of breaks.
TEST(ResourceList, SqueezeInOnePassEqualsRepeatedReplacement) {
    // The slow but obvious version to compare with. Each replacement shortens the text by two
    // bytes, so the loop ends.
    const auto repeated = [](std::string text) {
        for (std::size_t at; (at = text.find("\r\n\r\n")) != std::string::npos;) text.replace(at, 4, "\r\n");
        return text;
    };
    // A fixed seed makes each run try the same 5000 texts, so a failure can be repeated. Lengths
    // run from 0 to 12, and half the alphabet is CR or LF, so runs of breaks are common.
    std::uint32_t seed = 7;
    const char alphabet[] = {'\r', '\n', 'a', '\0'};
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        for (int i = static_cast<int>(seed % 13); i > 0; --i) {
            seed = seed * 1103515245u + 12345u;
            text.push_back(alphabet[(seed >> 16) % 4]);
        }
        // One more step outside the inner loop. Without it a seed divisible by 13 would give an
        // empty text, draw nothing and stay the same for all later rounds.
        seed = seed * 1103515245u + 12345u;
        ASSERT_EQ(squeezeBlankLineText(text), repeated(text)) << testing::PrintToString(text);
    }
}

TEST(ResourceList, LfListsLoseEntriesAsWholeLines) {
    // Only the line's text goes and its LF stays, which leaves an empty line. The entry is found
    // although its case differs.
    EXPECT_EQ(removeEntryLines("A\nKorvana\\kvui.zip\nB", "korvana\\kvui.zip"), "A\n\nB");
    EXPECT_EQ(removeEntryLines("xKorvana\\kvui.zip\r\n", "Korvana\\kvui.zip"), "xKorvana\\kvui.zip\r\n");
}

TEST(ResourceList, NoGameFolderTouchesNothing) {
    WindowState state;
    state.gameFolderEdit.set("");
    state.界面UI.set("Korvana\\kvui.zip");
    EXPECT_FALSE(rebuildResourceList(state, FileWork(gameOf(state))));
    EXPECT_FALSE(addResourceEntry(state, FileWork(gameOf(state)), "Korvana\\a.zip"));
    // With an empty folder, joining paths carelessly would lead to /Game at the root of the disk.
    EXPECT_FALSE(std::filesystem::exists("/Game"));
}

TEST(ResourceList, AListThatCannotBeReadIsNotOverwritten) {
    GameFolderFixture game;
    std::filesystem::remove(game / "Game/ClientZips.txt");
    // A directory in the list's place exists but cannot be read as a file. Treating that as an
    // empty list would lose the player's lines, so the rebuild must report false.
    std::filesystem::create_directories(game / "Game/ClientZips.txt");
    WindowState state;
    state.gameFolderEdit.set(game.root().string());
    state.界面UI.set("Korvana\\kvui.zip");
    EXPECT_FALSE(rebuildResourceList(state, FileWork(gameOf(state))));
    EXPECT_TRUE(std::filesystem::is_directory(game / "Game/ClientZips.txt"));
}

}  // namespace
}  // namespace korvana
