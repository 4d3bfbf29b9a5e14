/*
 * Tests ZIP extraction with real archives and folders on disk. In the first part a test builds an
 * archive, often patches its bytes afterwards to damage it or to falsify a header, then runs the
 * extraction, the check that takes no target folder, or both, and compares the outcome, the counts
 * and the files left behind. Where both run on one archive they have to agree on the outcome and
 * on the entry that stopped them. The last part goes through the category mount instead and judges
 * the message and icon shown to the user along with the state of the game folder.
 */
#include "platform/archive/zip_extract.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "mount_fixture.h"
#include "platform/archive/zip_directory.h"
#include "platform/text/codepage.h"
#include "support/run_program.h"
#include "support/zip_builder.h"

namespace korvana::test {
namespace {

// Gives each test its own temporary folder with an empty target in it. The archive lies beside the
// target, not inside it, so a test can ask for an empty target after a refused extraction, and can
// look in the parent for files that got out.
class ZipExtract : public ::testing::Test {
protected:
    // Overwrites the one archive path and extracts at once. Tests that patch the bytes in between,
    // or pass kept-out paths, call writeZip and extractZipInto themselves.
    ZipExtraction extract(const std::vector<ZipEntry>& entries) {
        writeZip(archive, entries);
        return extractZipInto(archive, root.string());
    }
    // Has to stay declared before root and archive, because members are initialised in declaration
    // order and both paths are built from it.
    TempDir dir;
    std::filesystem::path root = dir / "LOL";
    std::filesystem::path archive = dir / "package.zip";
    void SetUp() override { std::filesystem::create_directories(root); }
};

TEST_F(ZipExtract, WritesNestedFoldersAndFiles) {
    const auto result =
        extract({{"Air/", ""}, {"Air/mod/lp/a.swf", "swf"}, {"Game/DATA/Menu/b.png", "png"}, {"top.txt", "top"}});
    EXPECT_EQ(result.outcome, ExtractOutcome::Done);
    // Four entries but three files: the folder entry "Air/" is not counted.
    EXPECT_EQ(result.filesWritten, 3u);
    EXPECT_EQ(readBytes(root / "Air/mod/lp/a.swf"), "swf");
    EXPECT_EQ(readBytes(root / "Game/DATA/Menu/b.png"), "png");
    EXPECT_EQ(readBytes(root / "top.txt"), "top");
}

TEST_F(ZipExtract, MatchesExistingNamesWithoutCaseAndTakesBackslashesAsSeparators) {
    // The folders exist as "Air/Mod" before the extraction, so both entries must go into them
    // whatever their own spelling. On a file system that tells case apart, a second folder "air"
    // would show a failed match.
    writeBytes(root / "Air" / "Mod" / "old.txt", "old");
    const auto result = extract({{"air\\MOD\\old.txt", "new"}, {"AIR/mod/added.txt", "added"}});
    EXPECT_EQ(result.outcome, ExtractOutcome::Done);
    EXPECT_EQ(readBytes(root / "Air" / "Mod" / "old.txt"), "new");
    EXPECT_EQ(readBytes(root / "Air" / "Mod" / "added.txt"), "added");
    EXPECT_FALSE(std::filesystem::exists(root / "air"));
}

TEST_F(ZipExtract, EntriesOfOneFolderInAnyLetterCaseLandInTheFolderTheFirstMade) {
    const auto result = extract({{"Air/Mod/", ""},
                                 {"AIR/mod/a.txt", "a"},
                                 {"air/MOD/Deep/b.txt", "b"},
                                 {"Air/mod/deep/c.txt", "c"},
                                 {"air/mod/A.TXT", "a again"}});
    EXPECT_EQ(result.outcome, ExtractOutcome::Done);
    // Five entries less the folder entry make 4. The repeated a.txt counts twice, although one
    // file is left at the end.
    EXPECT_EQ(result.filesWritten, 4u);
    EXPECT_EQ(readBytes(root / "Air" / "Mod" / "a.txt"), "a again");
    EXPECT_EQ(readBytes(root / "Air" / "Mod" / "Deep" / "b.txt"), "b");
    EXPECT_EQ(readBytes(root / "Air" / "Mod" / "Deep" / "c.txt"), "c");
    // Lists the whole tree, so a second folder or file that differs in case only would show up as
    // an extra name. "Deep" keeps its capital because "air/MOD/Deep/b.txt" comes before
    // "Air/mod/deep/c.txt".
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        names.push_back(std::filesystem::relative(entry.path(), root).generic_string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Air", "Air/Mod", "Air/Mod/Deep", "Air/Mod/Deep/b.txt",
                                               "Air/Mod/Deep/c.txt", "Air/Mod/a.txt"}));
}

// Larger than the reader's windows: a directory of long names and entries of several hundred
// KiB, read back byte for byte.
TEST_F(ZipExtract, ALargeArchiveIsReadWholeWhereverItsPiecesLie) {
    // Each part has 200 characters, which stays below the usual limit of 255 bytes for one name,
    // while the whole prefix is 603 long. With 500 entries the names alone take over 300,000 bytes
    // of the directory.
    const std::string folder = std::string(200, 'f') + "/" + std::string(200, 'g') + "/" + std::string(200, 'h') + "/";
    std::vector<ZipEntry> entries;
    std::string big(700 << 10, '\0');
    // Keeps bits 5 to 12 of the product, so the bytes vary and the pattern comes round after 8192
    // of them. Data shifted by any other distance does not compare equal.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 5);
    // In a ZipEntry the third value sets the UTF-8 name flag and the fourth stores the data
    // uncompressed. The same content goes in once stored and once deflated, at the two ends of the
    // archive, to take both reading paths.
    entries.push_back({"big-stored.bin", big, false, true});
    for (int i = 0; i < 500; ++i) entries.push_back({folder + "small" + std::to_string(i), std::to_string(i * i)});
    entries.push_back({"big-deflated.bin", big});
    const auto result = extract(entries);
    ASSERT_EQ(result.outcome, ExtractOutcome::Done);
    EXPECT_EQ(result.filesWritten, entries.size());
    EXPECT_EQ(readBytes(root / "big-stored.bin"), big);
    EXPECT_EQ(readBytes(root / "big-deflated.bin"), big);
    // Samples the first two, one in the middle and the last. Since the content is the square of
    // the index, 217 has to give "47089", and data handed to the wrong name is noticed.
    for (int i : {0, 1, 217, 499})
        EXPECT_EQ(readBytes(root / (folder + "small" + std::to_string(i))), std::to_string(i * i));
}

// The mode of the old file must not matter. A file that differs is replaced whole by a new one,
// which needs write permission on the folder and not on the file.
TEST_F(ZipExtract, ReplacesAReadOnlyFile) {
    writeBytes(root / "Game" / "locked.dat", "old");
    ::chmod((root / "Game" / "locked.dat").c_str(), 0444);
    const auto result = extract({{"Game/locked.dat", "new"}});
    EXPECT_EQ(result.outcome, ExtractOutcome::Done);
    EXPECT_EQ(readBytes(root / "Game" / "locked.dat"), "new");
}

TEST_F(ZipExtract, DecidesEachNameByFlagThenUtf8ThenGbk) {
    // These bytes are GBK and carry no flag. They do not read as UTF-8, so the last step of the
    // order applies; the second entry also lacks the flag but reads as UTF-8 and must not be taken
    // for GBK.
    const std::string gbkName = *utf8ToGbkStrict("大厅/背景.jpg");
    const auto result =
        extract({{gbkName, "gbk"}, {"皮肤/界面.png", "utf8 unflagged"}, {"flagged/标志.txt", "utf8 flagged", true}});
    EXPECT_EQ(result.outcome, ExtractOutcome::Done);
    EXPECT_EQ(readBytes(root / "大厅" / "背景.jpg"), "gbk");
    EXPECT_EQ(readBytes(root / "皮肤" / "界面.png"), "utf8 unflagged");
    EXPECT_EQ(readBytes(root / "flagged" / "标志.txt"), "utf8 flagged");
    EXPECT_TRUE(result.skipped.empty());
}

TEST_F(ZipExtract, AFlaggedNameThatIsNotUtf8IsSkipped) {
    // The flag is binding: bytes that fail as UTF-8 under it are not tried as GBK, though they
    // would fit. The entry is left out, and the run still ends as Done with the next entry
    // written.
    const auto result = extract({{*utf8ToGbkStrict("坏.txt"), "x", true}, {"good.txt", "good"}});
    EXPECT_EQ(result.outcome, ExtractOutcome::Done);
    EXPECT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(readBytes(root / "good.txt"), "good");
}

TEST_F(ZipExtract, SkipsEntriesThatLeaveTheFolderAndExtractsTheRest) {
    // The second name starts inside the target and climbs out later, so looking at the first part
    // of a path is not enough. The others leave by a leading "..", by a backslash, by an absolute
    // path and by a drive letter.
    const auto result = extract({{"../outside.txt", "evil"},
                                 {"Game/../../outside2.txt", "evil"},
                                 {"..\\outside3.txt", "evil"},
                                 {"/tmp/absolute.txt", "evil"},
                                 {"C:/Windows/drive.txt", "evil"},
                                 {"Game/inside.txt", "fine"}});
    EXPECT_EQ(result.outcome, ExtractOutcome::Done);
    // The reader turns the backslash of a DOS-made name into a slash.
    EXPECT_EQ(result.skipped, (std::vector<std::string>{"../outside.txt", "Game/../../outside2.txt", "../outside3.txt",
                                                        "/tmp/absolute.txt", "C:/Windows/drive.txt"}));
    EXPECT_EQ(readBytes(root / "Game" / "inside.txt"), "fine");
    // The target is a direct child of dir, so one step up from it lands here.
    EXPECT_FALSE(std::filesystem::exists(dir / "outside.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "outside2.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "outside3.txt"));
    // On this platform "C:" is an ordinary folder name and could be created inside the target, so
    // its absence is checked separately.
    EXPECT_FALSE(std::filesystem::exists(root / "C:"));
}

TEST_F(ZipExtract, ATruncatedArchiveIsDamaged) {
    writeZip(archive, {{"a.txt", std::string(5000, 'a')}, {"b.txt", std::string(5000, 'b')}});
    const std::string bytes = readBytes(archive);
    // A ZIP keeps its central directory and end record at the tail, so the front half lacks the
    // end record however well the data compressed.
    writeBytes(archive, bytes.substr(0, bytes.size() / 2));
    const auto result = extractZipInto(archive, root.string());
    EXPECT_EQ(result.outcome, ExtractOutcome::Damaged);
}

TEST_F(ZipExtract, ACorruptEntryStopsThereTakesBackWhatWasMadeAndLeavesNoHalfFile) {
    // The four entries cover the four fates: a new file in new folders, a replaced file, the
    // damaged entry over an existing file, and one that is not reached. They are stored
    // uncompressed so that the text can be found in the archive.
    writeBytes(root / "b.txt", "old b");
    writeBytes(root / "Old" / "kept.txt", "old kept");
    writeZip(archive, {{"New/Deep/a.txt", "first file", false, true},
                       {"Old/kept.txt", "new kept", false, true},
                       {"b.txt", "second file", false, true},
                       {"c.txt", "third file", false, true}});
    std::string bytes = readBytes(archive);
    // Changes one letter and no length, so the headers still fit the data and the mismatch shows
    // in the CRC-32, known for certain after the last byte.
    bytes[bytes.find("second file")] = 'S';
    writeBytes(archive, bytes);
    const auto result = extractZipInto(archive, root.string());
    EXPECT_EQ(result.outcome, ExtractOutcome::Damaged);
    EXPECT_EQ(result.stoppedAt, "b.txt");
    // Counts what was written before the stop, a.txt and kept.txt, and is not lowered when a.txt
    // is taken back; filesRemoved reports that one. A replaced file is not among the removed.
    EXPECT_EQ(result.filesWritten, 2u);
    EXPECT_EQ(result.filesRemoved, 1u);
    // The file and folders it made are gone; a file it replaced keeps the package's bytes.
    EXPECT_FALSE(std::filesystem::exists(root / "New"));
    EXPECT_EQ(readBytes(root / "Old" / "kept.txt"), "new kept");
    EXPECT_EQ(readBytes(root / "b.txt"), "old b");
    EXPECT_FALSE(std::filesystem::exists(root / "c.txt"));
    // No temporary file is left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()), 2);
}

TEST_F(ZipExtract, AFileThatIsNotAZipExtractsNothing) {
    // Begins with the signature of another archive format, so there is no ZIP structure to be
    // found at all. That is a different outcome from a ZIP which is cut or damaged.
    writeBytes(archive, "Rar!\x1a\x07 not a zip at all");
    const auto result = extractZipInto(archive, root.string());
    EXPECT_EQ(result.outcome, ExtractOutcome::NotAZip);
    EXPECT_TRUE(std::filesystem::is_empty(root));
}

TEST_F(ZipExtract, AFolderInTheWayStopsAtThatEntry) {
    // The entry "game/skin" must meet this folder although its case differs. A folder is not
    // replaced by a file, not even an empty one.
    std::filesystem::create_directories(root / "Game" / "Skin");
    const auto result = extract({{"first.txt", "1"}, {"game/skin", "a file where a folder is"}, {"last.txt", "3"}});
    EXPECT_EQ(result.outcome, ExtractOutcome::WriteFailed);
    EXPECT_EQ(result.stoppedAt, "game/skin");
    // WriteFailed does not imply that error is set, so code that builds a message from this
    // outcome has to cope without one.
    EXPECT_FALSE(result.error);
    // What it made before is taken back.
    EXPECT_FALSE(std::filesystem::exists(root / "first.txt"));
    EXPECT_FALSE(std::filesystem::exists(root / "last.txt"));
}

// Sets the stated uncompressed size of every entry, in the local and the central headers.
void stateUncompressedSize(const std::filesystem::path& archive, std::uint32_t size) {
    std::string bytes = readBytes(archive);
    // Overwrites four bytes at a fixed distance from each occurrence of the signature, lowest byte
    // first as ZIP demands: a size of 10 becomes 0a 00 00 00. It does not parse the archive, so
    // the signature must not occur inside names or data.
    const auto patch = [&](std::string_view signature, std::size_t offset) {
        for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4))
            for (int i = 0; i < 4; ++i) bytes[at + offset + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    };
    // The uncompressed size lies 22 bytes into a local header and 24 bytes into a central record.
    // Both are patched so that the two headers agree with each other and the data alone
    // contradicts them.
    patch(std::string_view("PK\x03\x04", 4), 22);
    patch(std::string_view("PK\x01\x02", 4), 24);
    writeBytes(archive, bytes);
}

TEST_F(ZipExtract, AnArchiveThatCannotFitOnTheDiskWritesNothing) {
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 400; ++i) entries.push_back({"f" + std::to_string(i) + ".txt", "small", false, true});
    writeZip(archive, entries);
    // Stays below 0xffffffff, the value that in ZIP refers the reader to a ZIP64 field for the
    // real size.
    stateUncompressedSize(archive, 0xfffffff0u);  // 400 entries of 4 GiB each
    // The stated total is 400 * 4294967280 = 1717986912000 bytes, about 1.56 TiB. With at most 1
    // TiB available it cannot fit; on a larger disk it might, and the test would prove nothing.
    if (std::filesystem::space(root).available > (std::uintmax_t{1} << 40)) GTEST_SKIP() << "a disk over 1 TiB";
    const auto result = extractZipInto(archive, root.string());
    EXPECT_EQ(result.outcome, ExtractOutcome::TooLarge);
    // One factor is 64 bits wide because the product does not fit in 32.
    EXPECT_EQ(result.unpackedSize, 400 * std::int64_t{0xfffffff0u});
    EXPECT_LT(result.freeSpace, result.unpackedSize);
    EXPECT_TRUE(std::filesystem::is_empty(root));
}

TEST_F(ZipExtract, AnEntryThatOutgrowsItsStatedSizeIsStoppedThere) {
    writeZip(archive, {{"big.txt", std::string(100000, 'b'), false, true}});
    // The data goes on for 99,990 bytes past the stated 10. The stated size is what the space
    // check relies on, so the extraction has to hold each entry to it, and must leave no part of
    // the file behind.
    stateUncompressedSize(archive, 10);
    const auto result = extractZipInto(archive, root.string());
    EXPECT_EQ(result.outcome, ExtractOutcome::Damaged);
    EXPECT_EQ(result.stoppedAt, "big.txt");
    EXPECT_TRUE(std::filesystem::is_empty(root));
}

TEST_F(ZipExtract, AnEntryShorterThanItsStatedSizeIsDamaged) {
    writeZip(archive, {{"short.txt", std::string(100, 's'), false, true}});
    stateUncompressedSize(archive, 101);
    // Both calls run, extraction first, before the loop body starts. The archive is therefore read
    // twice unchanged, and the test for an empty target after the loop covers both.
    for (const auto& result : {extractZipInto(archive, root.string()), checkZipArchive(archive)}) {
        EXPECT_EQ(result.outcome, ExtractOutcome::Damaged);
        EXPECT_EQ(result.stoppedAt, "short.txt");
    }
    EXPECT_TRUE(std::filesystem::is_empty(root));
}

// Runs python3 with the script, the archive's path as its argument.
void python(const std::string& script, const std::filesystem::path& archive) {
    // With "-c" the script finds the archive's path in sys.argv[1].
    const auto run = runProgram("python3", {"-c", script, archive.string()});
    // An ASSERT returns from the function it stands in, so a failure here is recorded but the
    // calling test goes on.
    ASSERT_EQ(run.exitStatus, 0) << run.err;
}

// Archives with an entry that a game folder cannot take: refused by the check and by the
// extraction, with the entry's name, before the first file is written.
TEST_F(ZipExtract, LinksAndNamesBothFileAndFolderAreRefusedBeforeAnythingIsWritten) {
    // Leaves the archive open for the case to add its entries; the loop appends the close, which
    // writes the central directory. The harmless first.txt comes first, so an empty target proves
    // that the refusal came before any writing.
    const std::string writer = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\nz.writestr('first.txt', 'f')\n";
    // Where two entries clash, stoppedAt is the later one as spelled in the archive, whichever of
    // the two is the folder. For the link, create_system 3 marks the entry as made on Unix, and
    // the upper 16 bits of external_attr hold the mode, here that of a symbolic link.
    const struct {
        const char* name;
        std::string script;
        ExtractOutcome outcome;
        const char* stoppedAt;
    } cases[] = {
        {"a symbolic link",
         writer + "i = zipfile.ZipInfo('Air/alias.png')\ni.create_system = 3\ni.external_attr = 0o120777 << 16\n"
                  "z.writestr(i, 'first.txt')\n",
         ExtractOutcome::HoldsLink, "Air/alias.png"},
        {"a file, then a folder of its name", writer + "z.writestr('Air/mod', 'm')\nz.writestr('Air/mod/', '')\n",
         ExtractOutcome::NameClash, "Air/mod/"},
        {"a folder, then a file of its name", writer + "z.writestr('Air/mod/', '')\nz.writestr('Air/mod', 'm')\n",
         ExtractOutcome::NameClash, "Air/mod"},
        {"a file, then a path through it in another case and separator",
         writer + "z.writestr('Air/Mod', 'm')\nz.writestr('air\\\\MOD\\\\x.png', 'x')\n", ExtractOutcome::NameClash,
         "air/MOD/x.png"},  // libarchive gives backslashes as slashes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        python(c.script + "z.close()\n", archive);
        for (const auto& result : {extractZipInto(archive, root.string()), checkZipArchive(archive)}) {
            EXPECT_EQ(result.outcome, c.outcome);
            EXPECT_EQ(result.stoppedAt, c.stoppedAt);
        }
        // Also lets the cases share the target, as each starts with it empty.
        EXPECT_TRUE(std::filesystem::is_empty(root));
    }
}

// The check reads every entry's data in the same pass as it looks at the entries: damaged data
// before a refused entry still gives the refusal, as the extraction does.
TEST_F(ZipExtract, TheCheckPutsARefusalAnywhereBeforeDamagedData) {
    // zipfile stores entries uncompressed by default, so the text of b.txt can be found and
    // damaged below. The damaged entry always precedes the one the case adds.
    const std::string writer =
        "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\nz.writestr('a.txt', 'fine')\n"
        "z.writestr('b.txt', 'second file')\n";
    // The first case shows that the damage is found when nothing else is wrong. In the other two a
    // later entry has to win over it, so the check may not return at the first damaged entry but
    // must remember it and look at the remaining entries.
    const struct {
        const char* name;
        std::string rest;
        ExtractOutcome outcome;
        const char* stoppedAt;
    } cases[] = {
        {"damaged data alone", "z.writestr('c.txt', 'c')\n", ExtractOutcome::Damaged, "b.txt"},
        {"then a link",
         "i = zipfile.ZipInfo('Air/alias.png')\ni.create_system = 3\ni.external_attr = 0o120777 << 16\n"
         "z.writestr(i, 'a.txt')\n",
         ExtractOutcome::HoldsLink, "Air/alias.png"},
        {"then a folder of a file's name", "z.writestr('A.TXT/x.png', 'x')\n", ExtractOutcome::NameClash, "A.TXT/x.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        python(writer + c.rest + "z.close()\n", archive);
        std::string bytes = readBytes(archive);
        bytes[bytes.find("second file")] = 'S';
        writeBytes(archive, bytes);
        for (const auto& result : {extractZipInto(archive, root.string()), checkZipArchive(archive)}) {
            EXPECT_EQ(result.outcome, c.outcome);
            EXPECT_EQ(result.stoppedAt, c.stoppedAt);
        }
    }
}

// Files are remembered by their hashes: a folder that meets one is confirmed by the file's name
// as the directory gives it, GBK included, among thousands of others.
TEST_F(ZipExtract, AFolderOfAnEarlierFilesNameClashesAmongThousandsOfFiles) {
    // The file's name is stored here in GBK, while the clashing path further down is flagged
    // UTF-8. The bytes differ, so the clash can be found only if both are compared after decoding.
    const std::string gbk = *utf8ToGbkStrict("大厅/背景");
    std::vector<ZipEntry> entries = {{gbk, "a file"}};
    for (int i = 0; i < 5000; ++i) entries.push_back({"Skin" + std::to_string(i % 50) + "/f" + std::to_string(i) + ".dds", "x"});
    // A copy, so that the list without the clash can be used again for the second half of the
    // test.
    std::vector<ZipEntry> clashing = entries;
    clashing.push_back({"大厅/背景/图.png", "through the file", true});
    writeZip(archive, clashing);
    for (const auto& result : {extractZipInto(archive, root.string()), checkZipArchive(archive)}) {
        EXPECT_EQ(result.outcome, ExtractOutcome::NameClash);
        EXPECT_EQ(result.stoppedAt, "大厅/背景/图.png");
    }
    EXPECT_TRUE(std::filesystem::is_empty(root));
    // A folder beside the file, whose name only begins as the file's, is no clash.
    entries.push_back({"大厅/背景2/图.png", "beside", true});
    writeZip(archive, entries);
    EXPECT_EQ(checkZipArchive(archive).outcome, ExtractOutcome::Done);
    EXPECT_EQ(extractZipInto(archive, root.string()).outcome, ExtractOutcome::Done);
    EXPECT_EQ(readBytes(root / "大厅" / "背景"), "a file");
    EXPECT_EQ(readBytes(root / "大厅" / "背景2" / "图.png"), "beside");
}

// The directory is read in pieces: records that straddle two pieces read whole, and damage far
// past the first piece is found.
TEST_F(ZipExtract, ADirectoryLargerThanAPieceIsReadWholeAndCheckedToItsEnd) {
    std::vector<ZipEntry> entries;
    const std::string longFolder = "Characters/" + std::string(150, 'k') + "/";
    // Each name has 167 to 171 characters and a central record adds 46 bytes to it, so the
    // directory comes to more than 2.5 million bytes. Lengths of 0 to 6 give neighbouring entries
    // different sizes, which shows a record read with another's size.
    for (int i = 0; i < 12000; ++i) entries.push_back({longFolder + std::to_string(i) + ".dds", std::string(i % 7, 'x')});
    writeZip(archive, entries);
    const auto directory = readZipDirectory(archive);
    ASSERT_TRUE(directory);
    ASSERT_EQ(directory->size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ((*directory)[i].name, entries[i].name);
        EXPECT_EQ((*directory)[i].size, static_cast<std::int64_t>(entries[i].data.size()));
    }
    std::string bytes = readBytes(archive);
    const auto last = bytes.rfind("PK\x01\x02");
    ASSERT_NE(last, std::string::npos);
    bytes[last + 2] = 'X';  // the last record's signature, some megabytes into the directory
    writeBytes(archive, bytes);
    // One bad record at the very end voids the whole result; the 11,999 good ones before it are
    // not returned as a partial list.
    EXPECT_FALSE(readZipDirectory(archive));
}

TEST_F(ZipExtract, OneFolderInManySpellingsAndARepeatedFileDoNotClash) {
    // Counterpart to the refused clashes: a folder may come up repeatedly in any case or
    // separator, and a file may come twice, in which case the later content stays.
    const auto result = extract({{"Air/", ""}, {"AIR/mod/a.txt", "a"}, {"air\\MOD\\b.txt", "b"}, {"Air/mod/a.txt", "again"}});
    EXPECT_EQ(result.outcome, ExtractOutcome::Done);
    EXPECT_EQ(readBytes(root / "Air" / "mod" / "a.txt"), "again");
}

TEST_F(ZipExtract, AStreamWithoutCentralDirectoryIsNoZipButACutShortOneIsDamaged) {
    // python's zipfile writes data descriptors when it cannot seek back.
    python("import sys, zipfile\nf = open(sys.argv[1], 'wb')\n"
           "class S:\n    def write(self, b): return f.write(b)\n    def flush(self): pass\n"
           "z = zipfile.ZipFile(S(), 'w', zipfile.ZIP_DEFLATED)\n"
           "z.writestr('a.txt', 'a' * 5000)\nz.writestr('b.txt', 'b' * 5000)\nz.close()\n",
           archive);
    const std::string whole = readBytes(archive);
    // The first central record starts where the last entry's descriptor ends, so this offset is
    // also the length of the complete entries.
    const std::size_t directory = whole.find("PK\x01\x02");
    ASSERT_NE(directory, std::string::npos);
    // Cutting exactly at the directory leaves whole entries and nothing broken, hence NotAZip,
    // while a cut inside any piece is Damaged. The local header takes 30 bytes and the name
    // "a.txt" 5, so a length of 40 ends 5 bytes into the data; 10 bytes past the offset ends
    // inside the first central record.
    const struct {
        const char* name;
        std::size_t length;
        ExtractOutcome outcome;
    } cases[] = {
        {"every entry, no directory", directory, ExtractOutcome::NotAZip},
        {"cut inside the last descriptor", directory - 3, ExtractOutcome::Damaged},
        {"cut inside the first entry's data", 40, ExtractOutcome::Damaged},
        {"cut inside the directory", directory + 10, ExtractOutcome::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(archive, whole.substr(0, c.length));
        EXPECT_EQ(extractZipInto(archive, root.string()).outcome, c.outcome);
        EXPECT_EQ(checkZipArchive(archive).outcome, c.outcome);
    }
}

TEST_F(ZipExtract, AnEmptyLzmaEntryIsAnEmptyFile) {
    // Both entries use LZMA. The second shows that an empty one does not upset the reading of what
    // follows it.
    python("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_LZMA)\n"
           "z.writestr('empty.txt', '')\nz.writestr('full.txt', 'full')\nz.close()\n",
           archive);
    EXPECT_EQ(checkZipArchive(archive).outcome, ExtractOutcome::Done);
    EXPECT_EQ(extractZipInto(archive, root.string()).outcome, ExtractOutcome::Done);
    EXPECT_EQ(readBytes(root / "empty.txt"), "");
    EXPECT_EQ(readBytes(root / "full.txt"), "full");
}

TEST_F(ZipExtract, AnEmptyEntryWhoseCrcIsNotThatOfNothingIsDamaged) {
    writeZip(archive, {{"empty.txt", "", false, true}});
    std::string bytes = readBytes(archive);
    // The CRC-32 of no bytes is 0, and setting its lowest byte makes the stated value 1. The third
    // signature byte tells the local header (3, offset 14) from the central record (1, offset 16);
    // both change, so the two headers still agree. An entry without data must not slip past the
    // CRC comparison.
    for (const std::string_view signature : {std::string_view("PK\x03\x04", 4), std::string_view("PK\x01\x02", 4)}) {
        const std::size_t at = bytes.find(signature);
        bytes[at + (signature[2] == 3 ? 14 : 16)] = 1;  // CRC-32
    }
    writeBytes(archive, bytes);
    EXPECT_EQ(checkZipArchive(archive).outcome, ExtractOutcome::Damaged);
}

// The directory (what a package lists and what conflicts are found by) and the extraction give
// every entry one name, or both leave it out.
TEST_F(ZipExtract, TheDirectoryNamesEntriesAsTheExtractionWritesThem) {
    const std::string gbk = *utf8ToGbkStrict("背景.jpg");
    // Six entries, of which four get a name: unflagged GBK, unflagged UTF-8, flagged UTF-8 and the
    // one with a backslash. The flagged GBK name and the bytes that fit neither encoding must be
    // missing from both lists.
    extract({{gbk, "gbk"},
             {"界面.png", "utf8"},
             {"标志.txt", "flagged", true},
             {*utf8ToGbkStrict("坏.txt"), "flagged gbk", true},
             {"\xff\xfe.txt", "no reading fits"},
             {"Air\\win.txt", "backslash"}});
    const auto directory = readZipDirectory(archive);
    ASSERT_TRUE(directory);
    std::vector<std::string> listed, written;
    for (const ZipDirectoryEntry& entry : *directory) {
        std::string name = entry.name;
        // Evens out the separator, which the directory may give as a backslash while the
        // extraction has turned it into a folder. Decoding and omission are what is compared.
        std::replace(name.begin(), name.end(), '\\', '/');
        listed.push_back(name);
    }
    for (const auto& file : std::filesystem::recursive_directory_iterator(root))
        if (file.is_regular_file()) written.push_back(std::filesystem::relative(file.path(), root).generic_string());
    // Sorting goes by UTF-8 bytes and removes the difference between archive order and the order
    // in which the folder is walked.
    std::sort(listed.begin(), listed.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"Air/win.txt", "标志.txt", "界面.png", "背景.jpg"}));
    EXPECT_EQ(written, listed);
}

TEST_F(ZipExtract, APackageThatIsNotARegularFileIsNotOpened) {
    // Opening a FIFO for reading normally blocks until someone opens it for writing, so the type
    // has to be known before the open. Otherwise this test would hang rather than fail.
    ASSERT_EQ(::mkfifo(archive.c_str(), 0600), 0);
    EXPECT_EQ(extractZipInto(archive, root.string()).outcome, ExtractOutcome::NotAFile);
    EXPECT_TRUE(std::filesystem::is_empty(root));
}

TEST_F(ZipExtract, KeptOutFilesAreSkippedUnderAnySpellingOrInsideLink) {
    writeBytes(root / "Game" / "ClientZips.txt", "list");
    writeBytes(root / "Game" / "Korvana" / "kvui.zip", "mounted");
    // Links to a folder inside the target, which is allowed. The kept-out paths have to be
    // compared with the place an entry really ends up in, as "Alias/ClientZips.txt" names the same
    // file as "Game/ClientZips.txt".
    std::filesystem::create_directory_symlink("Game", root / "Alias");
    writeZip(archive, {{"GAME/clientzips.TXT", "x"},
                       {"Into.ini", "x"},
                       {"game/korvana/kvui.zip", "x"},
                       {"Game/Korvana/new.zip", "x"},
                       {"Alias/ClientZips.txt", "x"},
                       {"Alias/Korvana/kvui.zip", "x"},
                       {"Game/other.txt", "kept"}});
    const auto extracted =
        extractZipInto(archive, root.string(), {"\\Game\\ClientZips.txt", "\\into.ini", "\\Game\\Korvana\\"});
    EXPECT_EQ(extracted.outcome, ExtractOutcome::Done);
    EXPECT_EQ(extracted.skipped.size(), 6u);
    EXPECT_EQ(extracted.filesWritten, 1u);
    EXPECT_EQ(readBytes(root / "Game" / "ClientZips.txt"), "list");
    EXPECT_EQ(readBytes(root / "Game" / "Korvana" / "kvui.zip"), "mounted");
    EXPECT_FALSE(std::filesystem::exists(root / "Into.ini"));
    EXPECT_FALSE(std::filesystem::exists(root / "Game" / "Korvana" / "new.zip"));
    EXPECT_EQ(readBytes(root / "Game" / "other.txt"), "kept");
}

TEST_F(ZipExtract, StaleTemporariesOfAKilledRunGoWhenTheFolderIsWrittenAgain) {
    const std::string stale = "a.txt.korvana-" + std::to_string(test::endedProcess()) + "-0.tmp";
    // The leftover starts with the name of the file about to be extracted and lies in its folder.
    // The archive says nothing of it, so its removal is the work of the extraction into that
    // folder.
    writeBytes(root / "Air" / stale, "half");
    EXPECT_EQ(extract({{"Air/a.txt", "a"}}).outcome, ExtractOutcome::Done);
    EXPECT_FALSE(std::filesystem::exists(root / "Air" / stale));
}

TEST_F(ZipExtract, NoGameFolderWritesNothing) {
    writeZip(archive, {{"a.txt", "a"}});
    // Neither an empty path nor a folder that does not exist is acceptable as the target. The
    // extraction makes folders below the target but not the target itself.
    EXPECT_EQ(extractZipInto(archive, "").outcome, ExtractOutcome::WriteFailed);
    EXPECT_EQ(extractZipInto(archive, (dir / "missing").string()).outcome, ExtractOutcome::WriteFailed);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST_F(ZipExtract, EntriesBelowSubfoldersOfAKeptFolderAreSkipped) {
    // The kept folder does not exist on disk here, so the rule has to work on the names alone and
    // at any depth. "KorvanaX" merely begins with the same letters and must be extracted.
    writeZip(archive, {{"Game/Korvana/sub/deep.txt", "x"}, {"game/KORVANA/a/b/c.zip", "x"}, {"Game/KorvanaX/ok.txt", "ok"}});
    const auto extracted = extractZipInto(archive, root.string(), {"\\Game\\Korvana\\"});
    EXPECT_EQ(extracted.skipped, (std::vector<std::string>{"Game/Korvana/sub/deep.txt", "game/KORVANA/a/b/c.zip"}));
    EXPECT_FALSE(std::filesystem::exists(root / "Game" / "Korvana"));
    EXPECT_EQ(readBytes(root / "Game" / "KorvanaX" / "ok.txt"), "ok");
}

// Tells two kinds of change apart: a file replaced by another gets a new inode, while one
// rewritten in place keeps its inode but changes its modification time.
struct FileStamp {
    ino_t inode;
    std::int64_t modified;
};

FileStamp stampOf(const std::filesystem::path& path) {
    struct stat st {};
    // ASSERT cannot be used in a function that returns a value. If stat fails, the failure is
    // recorded and the stamp is made of zeros.
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // Joins seconds and nanoseconds into one number, so 2 s and 5 ns give 2000000005.
    return {st.st_ino, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

TEST_F(ZipExtract, FilesThatAlreadyHoldTheEntriesAreNotWrittenAgain) {
    // Large enough to span several of the reader's blocks.
    std::string big(3 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) % 251);
    // One copy differs in its tenth byte from the end and the other in its sixth byte. The early
    // and the late difference must both lead to a complete new file, including the part that had
    // already compared equal.
    std::string bigEnd = big, bigStart = big;
    bigEnd[big.size() - 10] ^= 1;
    bigStart[5] ^= 1;
    writeZip(archive, {{"Air/same.bin", big}, {"Air/end.bin", big}, {"Air/start.bin", big}, {"Air/size.bin", big},
                       {"Air/empty.txt", ""}, {"Air/new.bin", big}});
    writeBytes(root / "Air" / "same.bin", big);
    writeBytes(root / "Air" / "end.bin", bigEnd);
    writeBytes(root / "Air" / "start.bin", bigStart);
    // One byte shorter than the entry, so the sizes alone already show that the file differs.
    writeBytes(root / "Air" / "size.bin", big.substr(1));
    writeBytes(root / "Air" / "empty.txt", "");
    // Taken before the extraction, as the comparison below needs the state of the original files.
    const FileStamp same = stampOf(root / "Air" / "same.bin");
    const FileStamp empty = stampOf(root / "Air" / "empty.txt");
    const FileStamp end = stampOf(root / "Air" / "end.bin");

    const auto result = extractZipInto(archive, root.string());
    EXPECT_EQ(result.outcome, ExtractOutcome::Done);
    // Counts the entries whose files are now in place, unchanged ones included. Of the 6, same.bin
    // and empty.txt were left alone, so four were really written.
    EXPECT_EQ(result.filesWritten, 6u);
    EXPECT_EQ(result.filesUnchanged, 2u);
    // Compares inside EXPECT_TRUE so that a failure prints the file's name and not two strings of
    // 3 MiB.
    for (const char* name : {"same.bin", "end.bin", "start.bin", "size.bin", "new.bin"})
        EXPECT_TRUE(readBytes(root / "Air" / name) == big) << name;
    EXPECT_EQ(stampOf(root / "Air" / "same.bin").inode, same.inode);
    EXPECT_EQ(stampOf(root / "Air" / "same.bin").modified, same.modified);
    EXPECT_EQ(stampOf(root / "Air" / "empty.txt").modified, empty.modified);
    // A file that differs is replaced whole, never patched in place.
    EXPECT_NE(stampOf(root / "Air" / "end.bin").inode, end.inode);
    // Nothing but the six files: no temporary is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "Air"), std::filesystem::directory_iterator()),
              6);

    // After the first run the files match the archive, so a second run over the same target leaves
    // all six as they are.
    const auto again = extractZipInto(archive, root.string());
    EXPECT_EQ(again.outcome, ExtractOutcome::Done);
    EXPECT_EQ(again.filesUnchanged, 6u);
}

TEST_F(ZipExtract, ADamagedEntryOverAFileOfItsSizeLeavesThatFile) {
    const std::string content(5000, 'c');
    writeZip(archive, {{"c.txt", content, false, true}});
    std::string bytes = readBytes(archive);
    // The file on disk holds the undamaged content, so the first 4000 bytes compare equal and the
    // difference comes late. By then the entry has to be rejected without the existing file having
    // been touched.
    bytes[bytes.find(content) + 4000] = 'X';
    writeBytes(archive, bytes);
    writeBytes(root / "c.txt", content);
    EXPECT_EQ(extractZipInto(archive, root.string()).outcome, ExtractOutcome::Damaged);
    EXPECT_EQ(readBytes(root / "c.txt"), content);
}

// A small file system of its own, its inodes few: mounting one needs root.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::filesystem::path& at, int inodes) : at_(at) {
        std::filesystem::create_directories(at);
        // The path goes through the shell in single quotes and so may not contain one. The output
        // of a failed mount is discarded, as the caller asks mounted() and skips the test.
        const std::string command =
            "mount -t tmpfs -o size=1g,nr_inodes=" + std::to_string(inodes) + " tmpfs '" + at.string() + "' 2>/dev/null";
        mounted_ = std::system(command.c_str()) == 0;
    }
    // Runs when the test body ends, before the fixture's temporary folder is destroyed, so the
    // mount is gone by the time that folder goes. If the mount failed there is nothing to undo.
    ~SmallFileSystem() {
        if (mounted_) (void)std::system(("umount '" + at_.string() + "'").c_str());
    }
    bool mounted() const { return mounted_; }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

TEST_F(ZipExtract, MoreEntriesThanTheFileSystemCanMakeWritesNothing) {
    // The mount asks for 1300 inodes, yet 400 entries have to be refused and 200 accepted. A
    // change to how freeFileSlots is reckoned from the file system can therefore break either half
    // of the test.
    const SmallFileSystem small(dir / "small", 1300);
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::filesystem::path game = dir / "small" / "LOL";
    std::filesystem::create_directories(game);
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 400; ++i) entries.push_back({"f/" + std::to_string(i) + ".txt", "x", false, true});
    writeZip(archive, entries);
    const auto result = extractZipInto(archive, game.string());
    EXPECT_EQ(result.outcome, ExtractOutcome::TooManyFiles);
    EXPECT_EQ(result.entryCount, 400);
    EXPECT_LT(result.freeFileSlots, 400);
    EXPECT_TRUE(std::filesystem::is_empty(game));
    // A package that fits is unpacked on the same file system.
    entries.resize(200);
    writeZip(archive, entries);
    EXPECT_EQ(extractZipInto(archive, game.string()).outcome, ExtractOutcome::Done);
}

// Through the category mount.

const char* kSwf = "Air/mod/lp/themes/parchment/newPlayerLandingPageAssets.swf";

TEST(ExtractCategories, LobbyPackageDeletesTheLandingSwfEvenWhenItDoesNotBringItBack) {
    MountFixture f;
    writeBytes(f.game / kSwf, "game's own swf");
    // writePackage puts a package in place and returns its path; writeZip then overwrites that
    // file with a real archive before the mount reads it.
    writeZip(f.writePackage("大厅修改", "S3客户端界面", ""), {{"Air/mod/lp/themes/theme.swf", "s3"}});
    f.mount("大厅修改", "S3客户端界面");
    EXPECT_EQ(f.texts(), std::vector<std::string>{"挂载完成"});
    EXPECT_FALSE(std::filesystem::exists(f.game / kSwf));
    EXPECT_EQ(readBytes(f.game / "Air/mod/lp/themes/theme.swf"), "s3");
    // Extraction leaves no record.
    EXPECT_EQ(f.list(), "Aatrox.zip\r\nYasuo.zip\r\n");
    EXPECT_FALSE(std::filesystem::exists(f.game / "into.ini"));
}

TEST(ExtractCategories, LobbyPackageWithoutTheSwfPresentExtracts) {
    MountFixture f;
    // Here the package itself brings the file. Its deletion must not hit the newly extracted copy,
    // so the order of the two steps matters.
    writeZip(f.writePackage("大厅修改", "还原客户端界面", ""), {{kSwf, "restored"}});
    f.mount("大厅修改", "还原客户端界面");
    EXPECT_EQ(f.texts(), std::vector<std::string>{"挂载完成"});
    EXPECT_EQ(readBytes(f.game / kSwf), "restored");
}

TEST(ExtractCategories, OtherPackagesKeepTheSwf) {
    MountFixture f;
    writeBytes(f.game / kSwf, "game's own swf");
    // Same starting state as in the first test of this group but another category, which shows
    // that the deletion depends on the category and not on the mere presence of the file.
    writeZip(f.writePackage("其他", "最强王者资料框", ""), {{"Air/frame.png", "frame"}});
    f.mount("其他", "最强王者资料框");
    EXPECT_EQ(readBytes(f.game / kSwf), "game's own swf");
    EXPECT_EQ(readBytes(f.game / "Air/frame.png"), "frame");
}

TEST(ExtractCategories, SkippedEntriesAreNamedInTheMessage) {
    MountFixture f;
    writeZip(f.writePackage("其他", "最强王者资料框", ""), {{"../escape.txt", "x"}, {"Air/frame.png", "frame"}});
    f.mount("其他", "最强王者资料框");
    ASSERT_EQ(f.notice.shown().size(), 1u);
    // A skipped entry does not fail the mount: the message still opens with the success line, then
    // gives the count and the name, and the icon drops to a warning.
    EXPECT_EQ(f.notice.shown()[0].text, "挂载完成\r\n已跳过 1 个不安全的路径：../escape.txt");
    EXPECT_EQ(f.notice.shown()[0].icon, NoticeIcon::Warning);
    EXPECT_EQ(readBytes(f.game / "Air/frame.png"), "frame");
}

TEST(ExtractCategories, AFolderLinkedOutsideTheGameFolderIsNotWrittenThrough) {
    MountFixture f;
    TempDir elsewhere;
    std::filesystem::create_directory_symlink(elsewhere.path(), f.game / "Linked");
    // "LINKED" has to match the existing link "Linked" without regard to case, and then be refused
    // for where the link leads. Unlike an entry with "..", which is skipped, this fails the mount,
    // and the message quotes the entry's own spelling.
    writeZip(f.writePackage("其他", "最强王者资料框", ""), {{"LINKED/x.txt", "x"}});
    f.mount("其他", "最强王者资料框");
    ASSERT_EQ(f.notice.shown().size(), 1u);
    EXPECT_TRUE(f.notice.shown()[0].text.starts_with("挂载失败：无法写入“LINKED/x.txt”（路径指向游戏目录之外）"))
        << f.notice.shown()[0].text;
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

TEST(ExtractCategories, ALobbyPackageThatWritesNothingLeavesTheGameItsFile) {
    // Each case builds its package at the path it is given, and the loop uses a new fixture per
    // case so that no game folder carries over.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* messageStart;
    };
    const Case cases[] = {
        {"not a zip", [](const auto& p) { writeBytes(p, "plain text"); }, "挂载失败：美化包不是有效的 ZIP 文件"},
        {"every entry refused", [](const auto& p) { writeZip(p, {{"../x.swf", "x"}, {"/abs.swf", "x"}}); },
         "挂载失败：美化包中没有可以解压的文件"},
        {"damaged after the swf",
         [](const auto& p) {
             // The package's swf is written before the damaged b.txt stops the run. Extraction by
             // itself leaves a replaced file with the package's bytes, so the mount has to keep
             // the game's copy aside and put it back.
             writeZip(p, {{kSwf, "new swf", false, true}, {"b.txt", "second file", false, true}});
             std::string bytes = readBytes(p);
             bytes[bytes.find("second file")] = 'S';
             writeBytes(p, bytes);
         },
         "挂载失败：美化包已损坏"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MountFixture f;
        writeBytes(f.game / kSwf, "game's own swf");
        c.make(f.writePackage("大厅修改", "S3客户端界面", ""));
        f.mount("大厅修改", "S3客户端界面");
        ASSERT_EQ(f.notice.shown().size(), 1u);
        EXPECT_TRUE(f.notice.shown()[0].text.starts_with(c.messageStart)) << f.notice.shown()[0].text;
        EXPECT_EQ(readBytes(f.game / kSwf), "game's own swf");
        // The copy kept aside must be gone once the original is back in place.
        EXPECT_FALSE(std::filesystem::exists(f.game / (std::string(kSwf) + ".korvana-backup")));
    }
}

TEST(ExtractCategories, PackagesCannotOverwriteTheProgramsFiles) {
    MountFixture f;
    // An ordinary mount first, so that the list, into.ini and "Game/Korvana/bg.zip" hold real
    // content that an overwrite would change.
    f.writePackage("载入背景", "载入佐助", "pkg");
    f.mount("载入背景", "载入佐助");
    const std::string list = f.list();
    const std::string into = readBytes(f.game / "into.ini");
    writeBytes(f.game / "Date" / "add" / "add.ini", "index");
    // Four entries aim at files the program keeps for itself and the fifth is harmless. The names
    // differ in case from nothing on disk, so this tests the set of kept-out paths and not the
    // matching.
    writeZip(f.writePackage("其他", "最强王者资料框", ""), {{"Game/ClientZips.txt", "evil"},
                                                             {"into.ini", "evil"},
                                                             {"Date/add/add.ini", "evil"},
                                                             {"Game/Korvana/bg.zip", "evil"},
                                                             {"Air/frame.png", "frame"}});
    f.mount("其他", "最强王者资料框");
    // Two mounts have shown two messages, and the last one belongs to the second package.
    EXPECT_EQ(f.notice.shown().back().icon, NoticeIcon::Warning);
    EXPECT_TRUE(f.notice.shown().back().text.starts_with("挂载完成\r\n已跳过 4 个不安全的路径：Game/ClientZips.txt"))
        << f.notice.shown().back().text;
    EXPECT_EQ(f.list(), list);
    EXPECT_EQ(readBytes(f.game / "into.ini"), into);
    EXPECT_EQ(readBytes(f.game / "Date" / "add" / "add.ini"), "index");
    EXPECT_EQ(readBytes(f.game / "Game" / "Korvana" / "bg.zip"), "pkg");
    EXPECT_EQ(readBytes(f.game / "Air/frame.png"), "frame");
}

TEST(ExtractCategories, FailuresAreReportedNotCompleted) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* messageStart;
    };
    const Case cases[] = {
        {"not a zip", [](const auto& p) { writeBytes(p, "plain text"); }, "挂载失败：美化包不是有效的 ZIP 文件"},
        {"truncated",
         [](const auto& p) {
             writeZip(p, {{"a.txt", std::string(4000, 'a')}});
             const std::string bytes = readBytes(p);
             // The end record takes 22 bytes when the archive has no comment, so dropping 30 also
             // cuts into the central directory before it.
             writeBytes(p, bytes.substr(0, bytes.size() - 30));
         },
         "挂载失败：美化包已损坏"},
        {"folder in the way",
         [](const auto& p) {
             writeZip(p, {{"TCLS", "a file over the launcher's folder"}});
         },
         "挂载失败：无法写入“TCLS”"},
        {"a FIFO",
         [](const auto& p) {
             // mkfifo fails if the name exists, so the package written by the fixture has to go
             // first.
             std::filesystem::remove(p);
             ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
         },
         "挂载失败：美化包不是普通文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MountFixture f;
        c.make(f.writePackage("其他", "最强王者资料框", ""));
        f.mount("其他", "最强王者资料框");
        ASSERT_EQ(f.notice.shown().size(), 1u);
        EXPECT_TRUE(f.notice.shown()[0].text.starts_with(c.messageStart)) << f.notice.shown()[0].text;
        // A failed mount shows exactly one message, with the error icon, in contrast to the
        // warning for skipped entries.
        EXPECT_EQ(f.notice.shown()[0].icon, NoticeIcon::Error);
    }
}

}  // namespace
}  // namespace korvana::test
