// Archives built in memory, or member by member into a file, read back whole through the
// extraction the mounting uses.
#include <gtest/gtest.h>

#include "platform/archive/zip_directory.h"
#include "platform/archive/zip_extract.h"
#include "platform/archive/zip_write.h"
#include "platform/fs/files.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

using test::readBytes;
using test::TempDir;

// The archive is made in memory, saved, then unpacked by the same extraction code the program
// uses, so names and bytes are checked over the whole round trip.
TEST(ZipWrite, MembersWithChineseNamesAndFoldersExtractByteForByte) {
    TempDir dir;
    std::string binary(300, '\0');
    // Runs through 0 to 255 and then 0 to 43, so NUL, line ends and bytes above 127 all have to
    // survive.
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i);
    const std::vector<ZipMember> members = {
        {"说明.txt", "演示"}, {"DATA/Menu/界面/frame.bin", binary}, {"empty.txt", ""}};
    ASSERT_TRUE(writeFileAtomic(dir / "package.zip", zipArchive(members)));
    ASSERT_TRUE(makeFolders(dir / "out"));

    const ZipExtraction extraction = extractZipInto(dir / "package.zip", (dir / "out").string());
    EXPECT_EQ(extraction.outcome, ExtractOutcome::Done);
    EXPECT_TRUE(extraction.skipped.empty());
    // Counts files alone: the empty one is included, the three folders made for frame.bin are not.
    EXPECT_EQ(extraction.filesWritten, 3u);
    EXPECT_EQ(readBytes(dir / "out" / "说明.txt"), "演示");
    EXPECT_EQ(readBytes(dir / "out" / "DATA" / "Menu" / "界面" / "frame.bin"), binary);
    EXPECT_EQ(readBytes(dir / "out" / "empty.txt"), "");
}

TEST(ZipWrite, EqualMembersGiveEqualArchives) {
    const std::vector<ZipMember> members = {{"a.txt", "a"}};
    // Two separate calls must agree byte for byte, so nothing that varies between calls may get
    // into the archive.
    EXPECT_EQ(zipArchive(members), zipArchive(members));
    EXPECT_EQ(zipArchive({}).size(), 22u);  // the end record alone: an empty archive
}

TEST(ZipWrite, FileMembersAreWrittenWholeAndReplaceTheTargetOnlyWhenAllIsWritten) {
    TempDir dir;
    std::string large(3u << 20, '\0');  // more than one block of the copy
    // Bytes 4096 apart differ by one (index 0 gives 0, index 4096 gives 28673, which is 1 as a
    // byte), so neighbouring 4096-byte pieces are never alike and a piece written twice or left
    // out shows.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
    test::writeBytes(dir / "in" / "冰霜守卫.zip", large);
    test::writeBytes(dir / "in" / "甲.ini", "[资源列表]");
    test::writeBytes(dir / "out" / "甲.zip", "the user's old file");
    const FilePath target = dir / "out" / "甲.zip";

    // A member that cannot be read: the old file stays, no temporary is left beside it.
    EXPECT_EQ(writeZipFile(target, {{"甲.ini", dir / "in" / "甲.ini"}, {"没有.zip", dir / "in" / "没有.zip"}}).error, ENOENT);
    EXPECT_EQ(readBytes(dir / "out" / "甲.zip"), "the user's old file");
    // The default-made iterator marks the end, so this counts the entries of the folder: 1 is the
    // target alone, a leftover temporary would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 1);

    ASSERT_TRUE(writeZipFile(target, {{"甲.ini", dir / "in" / "甲.ini"}, {"冰霜守卫.zip", dir / "in" / "冰霜守卫.zip"}}));
    // The directory is read on its own first, to pin that members keep the order they were given
    // in.
    const auto entries = readZipDirectory(target);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].name, "甲.ini");
    EXPECT_EQ((*entries)[1].name, "冰霜守卫.zip");
    ASSERT_TRUE(makeFolders(dir / "unpacked"));
    // Unpacks beside "out", not into it, because the last check counts what "out" holds.
    EXPECT_EQ(extractZipInto(dir / "out" / "甲.zip", (dir / "unpacked").string()).outcome, ExtractOutcome::Done);
    // A member named .zip is plain data here: it must come back as it was, not unpacked in turn.
    EXPECT_EQ(readBytes(dir / "unpacked" / "冰霜守卫.zip"), large);
    EXPECT_EQ(readBytes(dir / "unpacked" / "甲.ini"), "[资源列表]");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 1);
}

}  // namespace
}  // namespace korvana
