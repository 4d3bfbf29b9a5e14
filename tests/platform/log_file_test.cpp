// The append-only log: rotation at its limit, a folder that cannot be made, and lines of several
// processes writing at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "platform/log/log_file.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

// Gives the lines without their line breaks. A file that does not exist gives none, which suits an
// older copy that was never made.
std::vector<std::string> linesIn(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(LogFile, RotatesOnlyWhenTheNextLineWouldPassTheLimit) {
    struct Case {
        std::size_t filled;  // bytes in the log before the line of 9 bytes ("12345678\n"): 91 fills it exactly
        bool rotates;
    };
    constexpr std::size_t kLimit = 100;
    // The line takes 9 bytes with its line break: 91 + 9 is exactly 100 and still fits, while 92 +
    // 9 is 101 and rotates. Zero stands for a log that does not exist yet.
    for (const Case& c : {Case{0, false}, Case{91, false}, Case{92, true}, Case{100, true}}) {
        test::TempDir dir;
        const auto log = dir / "state" / "korvana.log";
        const std::string before(c.filled, 'a');
        if (c.filled) test::writeBytes(log, before);
        // An older copy is there from the start, so a case without rotation can show it untouched
        // and a case with one can show it replaced.
        test::writeBytes(olderLogCopy(log), "oldest\n");
        ASSERT_TRUE(appendLogLine(log, "12345678", kLimit)) << c.filled;
        if (c.rotates) {
            EXPECT_EQ(test::readBytes(log), "12345678\n") << c.filled;
            EXPECT_EQ(test::readBytes(olderLogCopy(log)), before) << c.filled;  // the older copy replaced
        } else {
            EXPECT_EQ(test::readBytes(log), before + "12345678\n") << c.filled;
            EXPECT_EQ(test::readBytes(olderLogCopy(log)), "oldest\n") << c.filled;
        }
        EXPECT_LE(std::filesystem::file_size(log), kLimit);
    }
}

TEST(LogFile, MakesItsFolderPrivateAndFailsQuietlyWhereNoneCanBeMade) {
    test::TempDir dir;
    const auto log = dir / "state" / "korvana" / "korvana.log";
    ASSERT_TRUE(appendLogLine(log, "one", 1 << 20));
    EXPECT_EQ(std::filesystem::status(log.parent_path()).permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(std::filesystem::status(log).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A plain file stands where a folder is needed, so nothing can be created below it.
    test::writeBytes(dir / "a-file", "x");
    EXPECT_FALSE(appendLogLine(dir / "a-file" / "korvana" / "korvana.log", "two", 1 << 20));
    // A link where the log stands is not written through.
    std::filesystem::create_symlink(dir / "elsewhere", dir / "linked.log");
    EXPECT_FALSE(appendLogLine(dir / "linked.log", "three", 1 << 20));
    // The link points at nothing, so an open that followed it and created the file would leave
    // "elsewhere" behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
}

// A link put where the log's folder, the log or its older copy stands (by anything that can
// write the state folder) is neither written through, nor made private, nor read.
TEST(LogFile, LinksInPlaceOfTheFolderOrTheFilesAreNotFollowed) {
    enum class Linked { Folder, Log, OlderCopy };
    for (const Linked linked : {Linked::Folder, Linked::Log, Linked::OlderCopy}) {
        test::TempDir dir;
        const auto target = dir / "target";
        std::filesystem::create_directories(target);
        // The target starts out readable by others. Making the log's folder private through the
        // link would take that bit away, which the last check of the loop would notice.
        std::filesystem::permissions(target, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
        test::writeBytes(target / "korvana.log", "secret line\n");
        test::writeBytes(target / "korvana.log.1", "older secret\n");
        const auto folder = dir / "state" / "korvana";
        const auto log = folder / "korvana.log";
        if (linked == Linked::Folder) {
            std::filesystem::create_directories(folder.parent_path());
            std::filesystem::create_directory_symlink(target, folder);
        } else {
            std::filesystem::create_directories(folder);
            // Here one file is a link and its partner does not exist, so a line returned by
            // lastLogLines could only have come from the target.
            std::filesystem::create_symlink(target / "korvana.log", linked == Linked::Log ? log : olderLogCopy(log));
        }
        const int shown = static_cast<int>(linked);
        EXPECT_TRUE(lastLogLines(log, 10).empty()) << shown;
        // With just the older copy linked, the log's own place is free and an append need not
        // fail, so that case is left out.
        if (linked != Linked::OlderCopy) {
            EXPECT_FALSE(appendLogLine(log, "new", 1 << 20)) << shown;
        }
        EXPECT_EQ(test::readBytes(target / "korvana.log"), "secret line\n") << shown;
        EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::others_read,
                  std::filesystem::perms::others_read)
            << shown;
    }
}

TEST(LogFile, LastLinesReachIntoTheOlderCopy) {
    test::TempDir dir;
    const auto log = dir / "korvana.log";
    // With neither file there, the answer is an empty list.
    EXPECT_TRUE(lastLogLines(log, 5).empty());
    test::writeBytes(olderLogCopy(log), "a\nb\nc\n");
    test::writeBytes(log, "d\ne\n");
    EXPECT_EQ(lastLogLines(log, 1), (std::vector<std::string>{"e"}));
    // Lines are counted back from the end of the log and returned oldest first: the log gives d
    // and e, and the older copy supplies just its last line, c.
    EXPECT_EQ(lastLogLines(log, 3), (std::vector<std::string>{"c", "d", "e"}));
    EXPECT_EQ(lastLogLines(log, 10), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

// Several processes append at once, with and without rotations among them: every line that is
// there is whole, and without rotation every line is there.
TEST(LogFile, ProcessesAppendingAtOnceLeaveWholeLines) {
    constexpr int kProcesses = 4, kLines = 400;
    // A line takes at most 107 bytes, so 1,600 of them stay far below the first limit of 1 GiB and
    // never rotate. The second limit, 16 KiB, is passed several times.
    for (const std::uintmax_t limit : {std::uintmax_t{1} << 30, std::uintmax_t{16} << 10}) {
        test::TempDir dir;
        const auto log = dir / "korvana.log";
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                bool ok = true;
                // Lines of different lengths, each ending in its own length as a check.
                for (int i = 0; i < kLines; ++i) {
                    // For p = 0 and i = 100 the body is "p0-100xxx", since 100 % 97 is 3, and the
                    // line becomes "p0-100xxx|9". Process and line number together make every line
                    // unique.
                    const std::string body = "p" + std::to_string(p) + "-" + std::to_string(i) + std::string(i % 97, 'x');
                    // The append stands before the && so that it still runs after an earlier one
                    // has failed, while ok remembers the failure.
                    ok = appendLogLine(log, body + "|" + std::to_string(body.size()), limit) && ok;
                }
                // The child must not return from the test: its copy of dir would then be destroyed
                // and delete the folder the other processes are writing to.
                _exit(ok ? 0 : 1);
            }
            children.push_back(child);
        }
        // All writers have to end before the files are read, or a rotation could move lines
        // between the two reads.
        for (const pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        std::set<std::string> seen;
        for (const auto& file : {log, olderLogCopy(log)}) {
            for (const std::string& line : linesIn(file)) {
                // The bar's position equals the length of the body before it, so it must match the
                // number after it. Text lost from or mixed into a line breaks that match.
                const auto bar = line.rfind('|');
                ASSERT_NE(bar, std::string::npos) << line;
                EXPECT_EQ(std::to_string(bar), line.substr(bar + 1)) << line;
                // Seeing a line in both files, or twice in one, would mean that it was written
                // twice or kept on both sides of a rotation.
                EXPECT_TRUE(seen.insert(line).second) << "twice: " << line;
            }
            if (std::filesystem::exists(file)) {
                EXPECT_LE(std::filesystem::file_size(file), limit);
            }
        }
        // Rotation replaces the older copy and so drops lines for good. The full count of 1,600
        // can be asked for only where none took place.
        if (limit > (1 << 20)) {
            EXPECT_EQ(seen.size(), std::size_t{kProcesses * kLines});
        }
    }
}

}  // namespace
}  // namespace korvana
