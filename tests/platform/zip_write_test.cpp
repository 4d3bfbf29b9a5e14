// Archives built in memory read back whole through the extraction the mounting uses.
#include <gtest/gtest.h>

#include "platform/archive/zip_extract.h"
#include "platform/archive/zip_write.h"
#include "platform/fs/files.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

using test::readBytes;
using test::TempDir;

TEST(ZipWrite, MembersWithChineseNamesAndFoldersExtractByteForByte) {
    TempDir dir;
    // The 300 bytes pass through all 256 byte values: the cast wraps 256 back to 0, and the last
    // byte is 43. A text conversion, or a stop at the first zero byte, would therefore show in the
    // comparison.
    std::string binary(300, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i);
    const std::vector<ZipMember> members = {
        {"说明.txt", "演示"}, {"DATA/Menu/界面/frame.bin", binary}, {"empty.txt", ""}};
    ASSERT_TRUE(writeFileAtomic(dir / "package.zip", zipArchive(members)));
    ASSERT_TRUE(makeFolders(dir / "out"));

    const ZipExtraction extraction = extractZipInto(dir / "package.zip", (dir / "out").string());
    EXPECT_EQ(extraction.outcome, ExtractOutcome::Done);
    EXPECT_TRUE(extraction.skipped.empty());
    // Only files count here, although the second member also needs three nested folders.
    EXPECT_EQ(extraction.filesWritten, 3u);
    EXPECT_EQ(readBytes(dir / "out" / "说明.txt"), "演示");
    EXPECT_EQ(readBytes(dir / "out" / "DATA" / "Menu" / "界面" / "frame.bin"), binary);
    // readBytes gives "<missing>" for a file it cannot open, so "" proves that the empty member
    // was created.
    EXPECT_EQ(readBytes(dir / "out" / "empty.txt"), "");
}

TEST(ZipWrite, EqualMembersGiveEqualArchives) {
    const std::vector<ZipMember> members = {{"a.txt", "a"}};
    // Anything that differed from one call to the next would fail this.
    EXPECT_EQ(zipArchive(members), zipArchive(members));
    EXPECT_EQ(zipArchive({}).size(), 22u);  // the end record alone: an empty archive
}

}  // namespace
}  // namespace korvana
