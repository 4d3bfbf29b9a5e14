#include "platform/fs/game_tree_writer.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace korvana {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::writeBytes;

class GameTree : public ::testing::Test {
protected:
    void SetUp() override {
        writeBytes(root / "Date" / "Img" / "a.zip", "a");
        writeBytes(root / "Back" / "x", "1");
        writeBytes(root / "back" / "x", "2");
    }
    fs::path located(std::string_view name) {
        const auto target = tree.locate(name);
        return target ? target->path.relative() : fs::path("<refused>");
    }
    TempDir dir;
    fs::path root = dir.path();
    GameTreeWriter tree{root.string()};  // reads a folder's names when a path first goes through it
};

TEST_F(GameTree, EachComponentMatchesWhatStandsThereWithoutCase) {
    const struct {
        const char* entry;
        const char* relative;
    } cases[] = {
        {"date/IMG/A.ZIP", "Date/Img/a.zip"},
        {"DATE\\img\\new.zip", "Date/Img/new.zip"},
        {"back/x", "back/x"},  // the exact spelling first
        {"Back/x", "Back/x"},
        {"New/Sub/f.txt", "New/Sub/f.txt"},  // what does not exist keeps its spelling
        {"./Date/./Img/a.zip", "Date/Img/a.zip"},
        {"../x", "<refused>"},
        {".", "<refused>"},
    };
    for (const auto& c : cases) EXPECT_EQ(located(c.entry), c.relative) << c.entry;
}

TEST_F(GameTree, FoldersAndFilesItMakesAreReachedInAnyLetterCase) {
    ASSERT_TRUE(tree.makeFolders("Air/Mod/"));
    EXPECT_EQ(located("AIR/mod/f.txt"), "Air/Mod/f.txt");
    // A folder made on the way to a file.
    const auto deep = tree.locate("air/MOD/Themes/f.txt");
    FileSlot slot;
    ASSERT_TRUE(tree.openSlot(*deep, slot));
    EXPECT_TRUE(fs::is_directory(root / "Air" / "Mod" / "Themes"));
    EXPECT_EQ(located("Air/Mod/THEMES/g.txt"), "Air/Mod/Themes/g.txt");
    // A file placed by the writer.
    writeBytes(root / "Air" / "Mod" / "Themes" / "f.txt", "f");
    tree.placed(*deep, false);
    EXPECT_EQ(located("AIR/MOD/THEMES/F.TXT"), "Air/Mod/Themes/f.txt");
}

TEST_F(GameTree, AFileWhereAFolderIsNeededFails) {
    writeBytes(root / "Game", "a file");
    EXPECT_EQ(tree.makeFolders("game/skin/").error, ENOTDIR);
    FileSlot slot;
    EXPECT_EQ(tree.openSlot(*tree.locate("GAME/x.txt"), slot).error, ENOTDIR);
}

// A write whose close failed after its file was linked into place: the file it wrote is taken
// back with what was made, a file of someone else's standing there is not.
TEST_F(GameTree, AFileLeftInPlaceByAFailedWriteIsTakenBackOnlyWhenItIsTheWrittenOne) {
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written ? "the written file" : "another file");
        GameTreeWriter fresh(root.string());
        const auto target = fresh.locate("New/left.txt");
        ASSERT_TRUE(target);
        ASSERT_TRUE(fresh.makeFolders("New/"));
        writeBytes(root / "New" / "left.txt", "left");
        const auto identity = identityOf(target->path);
        ASSERT_TRUE(identity);
        fresh.placedIfItIs(*target, written ? *identity : FileIdentity{identity->device, identity->inode + 1});
        EXPECT_EQ(fresh.removeMade(), written ? 1u : 0u);
        EXPECT_EQ(fs::exists(root / "New" / "left.txt"), !written);
        fs::remove_all(root / "New");
    }
}

TEST(GameTreeWithoutFolder, PlacesNothing) {
    TempDir dir;
    for (const std::string& root : {std::string(), (dir / "missing").string()}) {
        GameTreeWriter tree(root);
        EXPECT_FALSE(tree.locate("a.txt")) << root;
        EXPECT_FALSE(tree.makeFolders("a/")) << root;
    }
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
}  // namespace korvana
