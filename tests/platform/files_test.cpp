/*
 * Checks the file helpers on real temporary folders: atomic writes and copies, whole-file reads,
 * tree deletion and the clearing of stale temporary files. Results are compared through the error
 * code as well as through what is left on disk, since a refused call must also leave the right
 * things untouched. Several tests set up conditions that plain use seldom meets, such as a folder
 * swapped for a link, a pipe in place of a file or a source shorter than announced.
 */
#include "platform/fs/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fs/game_operation.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

using test::endedProcess;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
    TempDir dir;
    writeBytes(dir / "f.txt", "old");
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end after "new".
    ASSERT_TRUE(writeFileAtomic(dir / "f.txt", std::string("new\0byte", 8)));
    EXPECT_EQ(readBytes(dir / "f.txt"), std::string("new\0byte", 8));
    // Only f.txt may be left; a second entry would be the temporary file of the write.
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(Files, AnOperationsFolderReplacedByALinkMidOperationLeadsNoStepOutside) {
    TempDir dir;
    const std::filesystem::path game = dir / "LOL";
    writeBytes(game / "Game" / "old.txt", "old");
    writeBytes(dir / "victim" / "Game" / "old.txt", "victim's");
    {
        // While the operation lives, the paths it hands out lead to the folder it began with,
        // wherever that has been moved. The delete and the second write therefore land in "moved",
        // and the link's target keeps its files.
        const GameOperation operation(game.string());
        ASSERT_TRUE(writeFileAtomic(*operation.file("\\Game\\first.txt"), "1"));
        // Between two steps the game folder is moved away and a link takes its name.
        std::filesystem::rename(game, dir / "moved");
        std::filesystem::create_directory_symlink(dir / "victim", game);
        EXPECT_TRUE(deleteFile(*operation.file("\\Game\\old.txt")));
        EXPECT_TRUE(writeFileAtomic(*operation.file("\\Game\\second.txt"), "2"));
    }
    EXPECT_EQ(readBytes(dir / "victim" / "Game" / "old.txt"), "victim's");
    EXPECT_FALSE(std::filesystem::exists(dir / "victim" / "Game" / "second.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "moved" / "Game" / "old.txt"));
    EXPECT_EQ(readBytes(dir / "moved" / "Game" / "second.txt"), "2");
    // Outside the operation, the path names what stands there now.
    EXPECT_TRUE(writeFileAtomic(FilePath::below(game, "Game/third.txt"), "3"));
    EXPECT_EQ(readBytes(dir / "victim" / "Game" / "third.txt"), "3");
}

TEST(Files, ReadGivesTheWholeFileWhateverItsSize) {
    TempDir dir;
    // Covers the empty file, a single byte, 64 KiB exactly and one byte more, and a size that is
    // no multiple of that.
    for (const size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{65537}, size_t{3000001}}) {
        std::string bytes(size, '\0');
        // The second term keeps the pattern from repeating every 256 bytes: byte 0 is 0, byte 256
        // is 1 and byte 65536 is 5. A block read twice or put in the wrong place therefore changes
        // the content.
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
        writeBytes(dir / "f.bin", bytes);
        const auto read = readFile(dir / "f.bin");
        ASSERT_TRUE(read) << size;
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes of bytes.
        EXPECT_TRUE(*read == bytes) << size;
    }
    // A file that says it is empty and is not, as those of /proc do.
    const auto status = readFile(std::filesystem::path("/proc/self/status"));
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("Pid:"), std::string::npos);
}

TEST(Files, WriteIntoAFolderOrMissingFolderFails) {
    TempDir dir;
    std::filesystem::create_directories(dir / "folder");
    EXPECT_EQ(writeFileAtomic(dir / "folder", "x").error, EISDIR);
    EXPECT_EQ(writeFileAtomic(dir / "no" / "f", "x").error, ENOENT);
}

// The mode 0444 forbids writing into the old file, but replacing it by a rename needs write
// permission only on the folder.
TEST(Files, CopyReplacesAReadOnlyTarget) {
    TempDir dir;
    writeBytes(dir / "src.zip", std::string(300000, 'z'));
    writeBytes(dir / "dst.zip", "old");
    ::chmod((dir / "dst.zip").c_str(), 0444);
    ASSERT_TRUE(copyFileAtomic(dir / "src.zip", dir / "dst.zip"));
    EXPECT_EQ(readBytes(dir / "dst.zip"), std::string(300000, 'z'));
    EXPECT_FALSE(copyFileAtomic(dir / "missing.zip", dir / "dst.zip"));
}

// The size is what the source had when the copy began; a source that ends sooner has shrunk.
TEST(Files, ACopyThatEndsShortOfItsSizeFails) {
    struct Case {
        const char* name;
        bool pipe;  // a pipe takes the read-and-write path, a file the kernel's copy
        std::int64_t size;
        int error;
    };
    const Case cases[] = {
        {"file, whole", false, 6, 0},
        {"file, shrunk", false, 9, kSourceShrank},
        {"pipe, whole", true, 6, 0},
        {"pipe, shrunk", true, 9, kSourceShrank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        int source = -1;
        int pipeEnds[2] = {-1, -1};
        if (c.pipe) {
            ASSERT_EQ(::pipe(pipeEnds), 0);
            // Six bytes fit into the pipe's buffer, so the write does not block without a reader.
            // Closing the write end then lets the copy see the end of the data after those six;
            // with it open, the copy would wait for more.
            ASSERT_EQ(::write(pipeEnds[1], "123456", 6), 6);
            ::close(pipeEnds[1]);
            source = pipeEnds[0];
        } else {
            writeBytes(dir / "src", "123456");
            source = ::open((dir / "src").c_str(), O_RDONLY | O_CLOEXEC);
        }
        const UniqueFd from(source);
        const UniqueFd to(::open((dir / "dst").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        ASSERT_TRUE(from.valid() && to.valid());
        EXPECT_EQ(copyFileStart(from.get(), to.get(), c.size).error, c.error);
        // The content is the same in all four cases: when 9 bytes are announced and 6 arrive, the
        // 6 stay in the target, and only the error tells that the copy is short.
        EXPECT_EQ(readBytes(dir / "dst"), "123456");
    }
}

// Deletion needs a FilePath that names its root and something below it. A plain path has no such
// root, and an empty relative part would mean the game folder itself, so both give EINVAL and
// delete nothing.
TEST(Files, DeleteTreeRefusesPlainPathsAndTheGameFolderItself) {
    TempDir dir;
    writeBytes(dir / "LOL" / "Date" / "img" / "a.zip", "x");
    const auto root = dir / "LOL";
    EXPECT_EQ(deleteTreeBelow(root / "Date").error, EINVAL);
    EXPECT_EQ(deleteTreeBelow(FilePath::below(root, "")).error, EINVAL);
    EXPECT_TRUE(std::filesystem::exists(root / "Date" / "img" / "a.zip"));
    EXPECT_TRUE(deleteTreeBelow(FilePath::below(root, "Date")));
    EXPECT_FALSE(std::filesystem::exists(root / "Date"));
    EXPECT_TRUE(deleteTreeBelow(FilePath::below(root, "Date")));  // already gone: nothing to do
}

// Opening a pipe for reading normally blocks until a writer comes, and here none ever does, so a
// helper that waited would hang this test. A folder as the source is reported as EISDIR, apart
// from other files that are not regular.
TEST(Files, NotRegularFilesAreRefusedWithoutWaiting) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    IoResult result;
    EXPECT_FALSE(readFile(dir / "pipe", &result));
    EXPECT_EQ(result.error, kNotRegularFile);
    EXPECT_EQ(copyFileAtomic(dir / "pipe", dir / "copy").error, kNotRegularFile);
    EXPECT_EQ(copyFileAtomic(dir.path(), dir / "copy").error, EISDIR);
    EXPECT_FALSE(std::filesystem::exists(dir / "copy"));
}

TEST(Files, StaleTemporariesOfEndedProcessesGoAtTheNextWrite) {
    TempDir dir;
    // The number after "korvana-" is the id of the process that wrote the file. The first name
    // carries that of a process that has ended, so its file is removed; the second carries that of
    // the test's parent, which is still running, so its file may be in use and stays.
    const std::string stale = "f.txt.korvana-" + std::to_string(endedProcess()) + "-3.tmp";
    const std::string live = "f.txt.korvana-" + std::to_string(::getppid()) + "-0.tmp";
    for (const std::string& name : {stale, live, std::string("f.txt.korvana-x-1.tmp"), std::string("other.tmp")})
        writeBytes(dir / name, "left");
    ASSERT_TRUE(writeFileAtomic(dir / "f.txt", "new"));
    EXPECT_FALSE(std::filesystem::exists(dir / stale));
    EXPECT_TRUE(std::filesystem::exists(dir / live));
    EXPECT_TRUE(std::filesystem::exists(dir / "f.txt.korvana-x-1.tmp"));  // not a name we write
    EXPECT_TRUE(std::filesystem::exists(dir / "other.tmp"));
}

}  // namespace
}  // namespace korvana
