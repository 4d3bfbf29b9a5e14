/*
 * Checks how game paths written with backslashes and in any letter case are matched to what stands
 * on disk, and how untrusted paths are split or refused. The resolving tests build a small tree
 * first, because the answer depends on the names found there. The splitting and file name tests
 * work on the text alone.
 */
#include "platform/fs/game_path.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace korvana {
namespace {

using test::TempDir;
using test::writeBytes;

TEST(GamePath, ComponentsMatchWithoutCase) {
    TempDir dir;
    writeBytes(dir / "Date" / "img" / "a.zip", "x");
    const std::string root = dir.path().string();
    EXPECT_EQ(resolveGamePath(root, "\\Date\\Img\\A.ZIP")->full(), dir / "Date/img/a.zip");
    EXPECT_EQ(resolveGamePath(root, "\\date\\img\\")->full(), dir / "Date/img");
    // The relative form leaves out the root and also the trailing separator.
    EXPECT_EQ(resolveGamePath(root, "\\date\\img\\")->relative(), "Date/img");
    // A missing middle component keeps its spelling, and so does everything below it.
    EXPECT_EQ(resolveGamePath(root, "\\DATE\\Back\\Sub\\x.jpg")->full(), dir / "Date/Back/Sub/x.jpg");
}

TEST(GamePath, ExactSpellingWinsOverAnotherCase) {
    TempDir dir;
    writeBytes(dir / "Back" / "a", "1");
    writeBytes(dir / "back" / "a", "2");
    EXPECT_EQ(resolveGamePath(dir.path().string(), "\\back\\a"), dir / "back/a");
    EXPECT_EQ(resolveGamePath(dir.path().string(), "\\Back\\a"), dir / "Back/a");
}

TEST(GamePath, EmptyRootGivesNoPath) {
    EXPECT_FALSE(resolveGamePath("", "\\Game\\ClientZips.txt"));
}

TEST(GamePath, UntrustedPathsThatLeaveTheFolderAreRefused) {
    // The second path goes down one step and up two, so it ends above its start. The drive form is
    // refused with and without a separator after the colon.
    for (const char* bad : {"..\\x", "a/../../x", "/etc/passwd", "\\x", "C:\\x", "c:x", ""})
        EXPECT_FALSE(untrustedComponents(bad)) << bad;
    // The length 5 keeps the zero byte in the view; without it the text would end at "b" and be
    // accepted.
    EXPECT_FALSE(untrustedComponents(std::string_view("a/b\0c", 5)));
    using Parts = std::vector<std::string_view>;
    EXPECT_EQ(untrustedComponents("Air\\x..y\\f.swf"), (Parts{"Air", "x..y", "f.swf"}));
    EXPECT_EQ(untrustedComponents("a/./b//c/"), (Parts{"a", "b", "c"}));
}

TEST(GamePath, PlainFileNames) {
    for (const char* good : {"a.zip", "蓝色界面.zip", "x..y"}) EXPECT_TRUE(isPlainFileName(good)) << good;
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "C:x"}) EXPECT_FALSE(isPlainFileName(bad)) << bad;
}

}  // namespace
}  // namespace korvana
