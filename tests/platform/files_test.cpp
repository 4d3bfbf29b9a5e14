#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace korvana {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
    TempDir dir;
    writeBytes(dir / "f.txt", "old");
    ASSERT_TRUE(writeFileAtomic(dir / "f.txt", std::string("new\0byte", 8)));
    EXPECT_EQ(readBytes(dir / "f.txt"), std::string("new\0byte", 8));
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(Files, WriteIntoAFolderOrMissingFolderFails) {
    TempDir dir;
    std::filesystem::create_directories(dir / "folder");
    EXPECT_EQ(writeFileAtomic(dir / "folder", "x").error, EISDIR);
    EXPECT_EQ(writeFileAtomic(dir / "no" / "f", "x").error, ENOENT);
}

TEST(Files, CopyReplacesAReadOnlyTarget) {
    TempDir dir;
    writeBytes(dir / "src.zip", std::string(300000, 'z'));
    writeBytes(dir / "dst.zip", "old");
    ::chmod((dir / "dst.zip").c_str(), 0444);
    ASSERT_TRUE(copyFileAtomic(dir / "src.zip", dir / "dst.zip"));
    EXPECT_EQ(readBytes(dir / "dst.zip"), std::string(300000, 'z'));
    EXPECT_FALSE(copyFileAtomic(dir / "missing.zip", dir / "dst.zip"));
}

TEST(Files, DeleteTreeStaysInsideItsContainer) {
    TempDir dir;
    writeBytes(dir / "LOL" / "Date" / "img" / "a.zip", "x");
    writeBytes(dir / "outside" / "keep", "x");
    const auto root = dir / "LOL";
    EXPECT_FALSE(deleteTreeInside("", root));
    EXPECT_FALSE(deleteTreeInside("/", root));
    EXPECT_FALSE(deleteTreeInside(root, root));
    EXPECT_FALSE(deleteTreeInside(root / "..", root));
    EXPECT_FALSE(deleteTreeInside(root / ".." / "outside", root));
    EXPECT_FALSE(deleteTreeInside(dir / "outside", root));
    EXPECT_TRUE(std::filesystem::exists(dir / "outside" / "keep"));
    EXPECT_TRUE(deleteTreeInside(root / "Date", root));
    EXPECT_FALSE(std::filesystem::exists(root / "Date"));
    EXPECT_TRUE(deleteTreeInside(root / "Date", root));  // already gone: nothing to do
}

}  // namespace
}  // namespace korvana
