/*
 * Checks that a MappedFile of fixed length takes writes through separate views and that the bytes
 * reach the file on disk. The first test keeps the expected content in a string beside the file
 * and compares the two at the end; the second covers creating over an old file and in a missing
 * folder.
 */
#include "platform/mapped_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace korvana {
namespace {

TEST(MappedFile, ViewsWriteTheirOwnRangesAtAnyAlignment) {
    test::TempDir dir;
    std::string error;
    const std::int64_t length = 3 * 65536 + 123;
    auto file = MappedFile::create(dir / "t.bin", length, &error);
    ASSERT_TRUE(file) << error;
    std::string expected(static_cast<size_t>(length), '\0');
    // Views that start inside pages, and pieces of every size around the copy's 16- and 64-byte steps.
    const std::vector<std::pair<std::int64_t, std::int64_t>> views = {{0, 70001}, {70001, 65537}, {135538, length - 135538}};
    char next = 1;
    for (const auto& [offset, size] : views) {
        auto view = file->map(offset, size);
        ASSERT_TRUE(view);
        std::int64_t at = 0;
        // Sizes run from 1 to 200 and start again at 1. The last piece is cut to what the view has
        // left.
        for (size_t piece = 1; at < size; piece = piece % 200 + 1) {
            const std::string bytes(std::min<std::int64_t>(static_cast<std::int64_t>(piece), size - at), next++);
            ASSERT_TRUE(view.write(at, bytes));
            expected.replace(static_cast<size_t>(offset + at), bytes.size(), bytes);
            at += static_cast<std::int64_t>(bytes.size());
        }
        EXPECT_FALSE(view.write(size, "x"));
        EXPECT_FALSE(view.write(-1, "x"));
    }
    // Only 10 bytes remain from that offset, so 11 reach past the end.
    EXPECT_FALSE(file->map(length - 10, 11));
    // The file is let go before it is read back.
    file.reset();
    EXPECT_TRUE(test::readBytes(dir / "t.bin") == expected);
}

TEST(MappedFile, ReplacesAnExistingFileAndReportsAFolderThatIsMissing) {
    test::TempDir dir;
    test::writeBytes(dir / "old.bin", std::string(100000, 'o'));
    std::string error;
    EXPECT_TRUE(MappedFile::create(dir / "old.bin", 10, &error));
    EXPECT_EQ(std::filesystem::file_size(dir / "old.bin"), 10u);
    EXPECT_FALSE(MappedFile::create(dir / "no" / "x.bin", 10, &error));
    EXPECT_TRUE(error.starts_with("无法创建文件")) << error;
}

}  // namespace
}  // namespace korvana
