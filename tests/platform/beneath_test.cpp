// Writes below the game folder never leave it through links, on openat2 and on the component
// walk that stands in for it on older kernels.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/fs/beneath.h"
#include "platform/fs/files.h"
#include "platform/fs/game_path.h"
#include "platform/fs/game_tree_writer.h"
#include "platform/fs/positioned_file.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

// Each test runs twice: with the parameter true on the component walk, with false on openat2.
class Beneath : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        useComponentWalkForTesting(GetParam());
        writeBytes(elsewhere / "victim.txt", "victim");
        writeBytes(root / "Game" / "ClientZips.txt", "list");
        fs::create_directory_symlink(elsewhere, root / "Linked");            // leaves the folder
        // The target "." is resolved from the folder that holds the link, so Game/Korvana leads
        // back to Game.
        fs::create_directory_symlink(".", root / "Game" / "Korvana");  // names "Game" itself
        fs::create_symlink(elsewhere / "victim.txt", root / "资源下载.tmp");
        // A hard link is a second name for the same file, so writing into it in place would change
        // the victim without any symbolic link being involved.
        fs::create_hard_link(elsewhere / "victim.txt", root / "hard.tmp");
    }
    // The choice is held outside the fixture, so it is put back for whatever test runs next.
    void TearDown() override { useComponentWalkForTesting(false); }

    // The result is dereferenced unchecked, so a path given here must resolve. Paths use
    // backslashes and may differ in case: "\\linked" and "\\LINKED" both name Linked.
    FilePath game(std::string_view relative) const { return *resolveGamePath(root.string(), relative); }
    // Checks the content and the number of entries, so a changed victim, a deleted one and an
    // added file are all noticed.
    bool elsewhereUntouched() const {
        return readBytes(elsewhere / "victim.txt") == "victim" &&
               std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()) == 1;
    }

    // Declared first because root and elsewhere are built from it.
    TempDir dir;
    fs::path root = dir / "LOL";
    fs::path elsewhere = dir / "elsewhere";
};

TEST_P(Beneath, NoWriterReachesOutsideThroughALinkedFolder) {
    writeBytes(dir / "package.zip", "zip");
    struct Case {
        const char* what;
        std::function<IoResult()> run;
    };
    const Case cases[] = {
        {"write", [&] { return writeFileAtomic(game("\\linked\\x.txt"), "x"); }},
        {"copy", [&] { return copyFileAtomic(dir / "package.zip", game("\\LINKED\\x.zip")); }},
        {"folders", [&] { return makeFolders(game("\\Linked\\sub\\deeper")); }},
        {"delete", [&] { return deleteFile(game("\\Linked\\victim.txt")); }},
        {"rename", [&] { return renamePath(game("\\Linked\\victim.txt"), game("\\moved.txt")); }},
        {"rename into", [&] { return renamePath(game("\\Game\\ClientZips.txt"), game("\\Linked\\list.txt")); }},
        {"archive entry folder",
         [&] {
             GameTreeWriter tree(root.string());
             return tree.makeFolders("linked/sub/");
         }},
        {"archive entry file",
         [&] {
             GameTreeWriter tree(root.string());
             FileSlot slot;
             return tree.openSlot(*tree.locate("LINKED\\x.txt"), slot);
         }},
        {"positioned",
         [&] {
             std::string error;
             // create reports failure as text, not as an error number. The case turns a message
             // that ends with the EXDEV text back into EXDEV; a different failure, or a message
             // worded otherwise, becomes EIO and fails the comparison below.
             if (PositionedFile::create(game("\\Linked\\d.tmp"), 10, &error)) return IoResult::ok();
             return IoResult::fail(error.ends_with(ioErrorText(IoResult::fail(EXDEV))) ? EXDEV : EIO);
         }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.run().error, EXDEV) << c.what;
        // Checked after each case, so the output names the writer that got through.
        EXPECT_TRUE(elsewhereUntouched()) << c.what;
    }
    EXPECT_EQ(ioErrorText(IoResult::fail(EXDEV)), "路径指向游戏目录之外");
}

TEST_P(Beneath, ALinkInThePlaceOfTheFileIsReplacedNotWrittenThrough) {
    std::string error;
    ASSERT_TRUE(PositionedFile::create(game("\\资源下载.tmp"), 100, &error)) << error;
    // The victim keeps its content only if the name is given a new file of its own; resizing the
    // shared one to 100 bytes would alter it.
    ASSERT_TRUE(PositionedFile::create(game("\\hard.tmp"), 100, &error)) << error;
    EXPECT_TRUE(elsewhereUntouched());
    EXPECT_FALSE(fs::is_symlink(root / "资源下载.tmp"));
    EXPECT_EQ(fs::file_size(root / "资源下载.tmp"), 100u);

    fs::create_symlink(elsewhere / "victim.txt", root / "into.ini");
    ASSERT_TRUE(writeFileAtomic(game("\\into.ini"), "[挂载]"));
    // Reading into.ini back would give the same text even if the write had followed the link; this
    // check tells the two apart.
    EXPECT_TRUE(elsewhereUntouched());
    EXPECT_EQ(readBytes(root / "into.ini"), "[挂载]");
    ASSERT_TRUE(deleteFile(game("\\hard.tmp")));
    EXPECT_TRUE(elsewhereUntouched());
}

TEST_P(Beneath, DeletingATreeRemovesLinksInsideItAndNothingTheyName) {
    writeBytes(root / "Date" / "img" / "a.zip", "a");
    fs::create_directory_symlink(elsewhere, root / "Date" / "img" / "out");
    fs::create_symlink(elsewhere / "victim.txt", root / "Date" / "file-link");
    ASSERT_TRUE(deleteTreeBelow(game("\\Date")));
    // symlink_status looks at the link itself. A plain exists follows it, and would report a link
    // left dangling as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "Date")));
    EXPECT_TRUE(elsewhereUntouched());
    // A "Date" that is itself a link outside: the link goes, the folder it names stays.
    fs::create_directory_symlink(elsewhere, root / "Date");
    ASSERT_TRUE(deleteTreeBelow(game("\\Date")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "Date")));
    EXPECT_TRUE(elsewhereUntouched());
}

TEST_P(Beneath, ALinkThatStaysInsideIsFollowedWhereTheKernelCanTell) {
    // "Game\Korvana" names "Game" itself: inside the game folder.
    const IoResult written = writeFileAtomic(game("\\Game\\Korvana\\kvui.zip"), "zip");
    // The walk cannot tell a link that stays inside from one that leaves, so it refuses both;
    // openat2 lets the kernel decide where the path ends up.
    if (GetParam()) {
        EXPECT_EQ(written.error, EXDEV);  // the walk refuses every link
    } else {
        ASSERT_TRUE(written);
        // The file was written through Game/Korvana and is found directly in Game, which shows
        // that the link was followed.
        EXPECT_EQ(readBytes(root / "Game" / "kvui.zip"), "zip");
    }
    EXPECT_EQ(readFile(game("\\Game\\ClientZips.txt")).value_or(""), "list");
    EXPECT_TRUE(folderExists(game("\\Game")));
    // The victim does exist, but a lookup through the link must not see it.
    EXPECT_FALSE(fileExists(game("\\Linked\\victim.txt")));
}

// Writes one archive entry the way extraction does.
IoResult placeEntry(GameTreeWriter& tree, std::string_view name, std::string_view bytes) {
    const auto target = tree.locate(name);
    FileSlot slot;
    if (auto r = tree.openSlot(*target, slot); !r) return r;
    // The slot is inspected before it is moved into the replacement, since its contents cannot be
    // relied on after the move.
    const SlotContent content = inspectSlot(slot);
    FileReplacement file(std::move(slot), content);
    if (auto r = file.open(); !r) return r;
    if (auto r = file.write(bytes); !r) return r;
    if (auto r = file.commit(false); !r) return r;
    tree.placed(*target, false);
    return {};
}

TEST_P(Beneath, AFolderMovedOutBetweenTwoEntriesIsNotWrittenThrough) {
    struct Case {
        const char* what;
        bool linkInItsPlace;
        int error;
    };
    for (const Case& c : {Case{"a link in its place", true, EXDEV}, Case{"nothing in its place", false, ENOENT}}) {
        SCOPED_TRACE(c.what);
        // Clears what the previous round left. The rename below would fail if elsewhere/Air still
        // held a.txt.
        fs::remove_all(root / "Air");
        fs::remove_all(elsewhere / "Air");
        GameTreeWriter tree(root.string());
        // The first entry makes the writer resolve and use Air/mod, so anything it remembers about
        // that folder is out of date once the folder is moved.
        ASSERT_TRUE(placeEntry(tree, "Air/mod/a.txt", "a"));
        // The folder this writer resolved and wrote into now stands outside the game folder.
        fs::rename(root / "Air" / "mod", elsewhere / "Air");
        if (c.linkInItsPlace) fs::create_directory_symlink(elsewhere / "Air", root / "Air" / "mod");
        // The second entry spells the same folder in another case. A link there must give EXDEV
        // and a missing folder ENOENT, so the writer neither follows the remembered folder to its
        // new place nor quietly makes a new one.
        EXPECT_EQ(placeEntry(tree, "AIR/Mod/b.txt", "b").error, c.error);
        EXPECT_FALSE(fs::exists(elsewhere / "Air" / "b.txt"));
        EXPECT_EQ(readBytes(elsewhere / "Air" / "a.txt"), "a");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Beneath, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ComponentWalk" : "Openat2"; });

}  // namespace
}  // namespace korvana
