/*
 * Writes through PositionedFile into real files in a temporary folder and compares the bytes on
 * disk with what was asked for. A file is created at its full length, filled by writeAt at given
 * offsets, and closed with file.reset() before it is read back. The last test lowers a limit that
 * holds for the whole process, so its steps must keep their order: create, limit, write, restore,
 * check.
 */
#include "platform/fs/positioned_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace korvana {
namespace {

TEST(PositionedFile, ThreadsWriteTheirOwnRangesInAnyOrder) {
    test::TempDir dir;
    std::string error;
    // 196731 bytes: the tail of 123 keeps the length off a page boundary, and the third range gets
    // the remaining 61193.
    const std::int64_t length = 3 * 65536 + 123;
    auto file = PositionedFile::create(dir / "t.bin", length, &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(std::filesystem::file_size(dir / "t.bin"), static_cast<std::uintmax_t>(length));
    // Ranges that start inside pages, each written in pieces of changing size, from the end backwards.
    const std::vector<std::pair<std::int64_t, std::int64_t>> ranges = {
        {0, 70001}, {70001, 65537}, {135538, length - 135538}};
    std::string expected(static_cast<size_t>(length), '\0');
    std::vector<std::thread> writers;
    for (size_t r = 0; r < ranges.size(); ++r) {
        const auto [offset, size] = ranges[r];
        const char fill = static_cast<char>('a' + r);
        expected.replace(static_cast<size_t>(offset), static_cast<size_t>(size), static_cast<size_t>(size), fill);
        // The file is captured by reference, so the writers must be joined before file.reset()
        // below.
        writers.emplace_back([&file, offset, size, fill] {
            std::int64_t end = size;
            // Piece sizes run 1, 2, ... 4099 and start again at 1; std::min trims the last one so
            // that end stops at exactly 0.
            for (std::int64_t piece = 1; end > 0; piece = piece % 4099 + 1) {
                const std::int64_t take = std::min(piece, end);
                end -= take;
                EXPECT_TRUE(file->writeAt(offset + end, std::string(static_cast<size_t>(take), fill)));
            }
        });
    }
    for (auto& writer : writers) writer.join();
    file.reset();
    EXPECT_TRUE(test::readBytes(dir / "t.bin") == expected);
}

TEST(PositionedFile, RefusesRangesOutsideTheFile) {
    test::TempDir dir;
    std::string error;
    auto file = PositionedFile::create(dir / "t.bin", 100, &error);
    ASSERT_TRUE(file) << error;
    // {95, 6} ends at 101, one byte too far, and {101, 0} is refused for its start although it is
    // empty; an empty write at 100 passes below.
    const std::pair<std::int64_t, size_t> outside[] = {{-1, 1}, {100, 1}, {95, 6}, {101, 0}};
    for (const auto& [offset, size] : outside)
        EXPECT_EQ(file->writeAt(offset, std::string(size, 'x')).error, EINVAL) << offset << "+" << size;
    EXPECT_TRUE(file->writeAt(95, "12345"));
    EXPECT_TRUE(file->writeAt(100, ""));
    file.reset();
    EXPECT_EQ(test::readBytes(dir / "t.bin"), std::string(95, '\0') + "12345");
}

TEST(PositionedFile, ReplacesAnExistingFileAndReportsAFolderThatIsMissing) {
    test::TempDir dir;
    test::writeBytes(dir / "old.bin", std::string(100000, 'o'));
    std::string error;
    EXPECT_TRUE(PositionedFile::create(dir / "old.bin", 10, &error));
    EXPECT_EQ(test::readBytes(dir / "old.bin"), std::string(10, '\0'));
    EXPECT_FALSE(PositionedFile::create(dir / "no" / "x.bin", 10, &error));
    EXPECT_TRUE(error.starts_with("无法创建文件")) << error;
}

// The kernel cuts a write short at the file size limit; the rest is tried again and its error
// reported, never taken for a whole write.
TEST(PositionedFile, AWriteCutShortIsContinuedAndItsFailureReported) {
    test::TempDir dir;
    std::string error;
    auto file = PositionedFile::create(dir / "t.bin", 8192, &error);
    ASSERT_TRUE(file) << error;
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // SIGXFSZ ends the process by default; with it ignored, the write fails with EFBIG instead.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Just the soft limit drops, so it can be raised again without privileges.
    limited.rlim_cur = 5000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // Bytes 4000 to 4999 fit under the limit and the retry at 5000 fails, so 1000 of the 2000
    // bytes land.
    const IoResult cut = file->writeAt(4000, std::string(2000, 'c'));
    const IoResult below = file->writeAt(0, std::string(4000, 'b'));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(cut.error, EFBIG);
    EXPECT_TRUE(below);
    file.reset();
    const std::string bytes = test::readBytes(dir / "t.bin");
    EXPECT_EQ(bytes.substr(0, 5000), std::string(4000, 'b') + std::string(1000, 'c'));
    EXPECT_EQ(bytes.size(), 8192u);
}

}  // namespace
}  // namespace korvana
