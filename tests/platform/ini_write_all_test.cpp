/*
 * Checks iniWriteAll by the exact bytes it leaves on disk. A test puts a small INI file into a
 * temporary folder, passes a batch of entries whose order matters, and compares the whole file
 * afterwards, so line order, line ends and untouched lines count as much as the new values. Text
 * with Chinese characters goes through utf8ToGbkStrict both when it is written and when it is
 * compared, because the file holds GBK while these sources hold UTF-8.
 */
#include <gtest/gtest.h>

#include "platform/text/codepage.h"
#include "platform/text/ini.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

TEST(IniWriteAll, OneReplacementForManyKeys) {
    TempDir dir;
    const auto file = dir / "a.ini";
    writeBytes(file, utf8ToGbkStrict("[n]\r\nn=1\r\n").value());
    // The batch gives add/1 twice and spells the section once as ADD. One [add] comes out, with
    // key 1 in the place of its first entry but with the value of its last, a.zip. The old n=1 is
    // replaced where it stands and takes the entry's spelling, N.
    const IniEntry entries[] = {{"add", "1", "蓝.zip"}, {"ADD", "2", "b.zip"}, {"n", "N", "2"}, {"add", "1", "a.zip"}};
    ASSERT_TRUE(iniWriteAll(file, entries));
    EXPECT_EQ(readBytes(file), utf8ToGbkStrict("[n]\r\nN=2\r\n[add]\r\n1=a.zip\r\n2=b.zip\r\n").value());
}

TEST(IniWriteAll, NewKeysFollowTheirSectionsLastLineAndOnlyTheFirstSectionOfANameCounts) {
    TempDir dir;
    const auto file = dir / "a.ini";
    writeBytes(file, "[a]\r\nx=1\r\n\r\n[b]\r\ny=1\r\n[a]\r\nz=9\r\n");
    // p and z land after x=1, before the blank line that closes the first [a], and z=9 in the
    // second [a] stays. c and C share one new section at the end, ahead of [d].
    const IniEntry entries[] = {{"a", "p", "1"}, {"c", "q", "1"}, {"B", "Y", "2"},
                                {"d", "r", "1"}, {"C", "s", "2"}, {"a", "z", "3"}};
    ASSERT_TRUE(iniWriteAll(file, entries));
    EXPECT_EQ(readBytes(file),
              "[a]\r\nx=1\r\np=1\r\nz=3\r\n\r\n[b]\r\nY=2\r\n[a]\r\nz=9\r\n[c]\r\nq=1\r\ns=2\r\n[d]\r\nr=1\r\n");
    // Reading picks the first [a] as writing does, so the answer is 3 and not 9.
    EXPECT_EQ(IniDocument::read(file).get("A", "Z"), "3");
}

TEST(IniWriteAll, AllOrNothing) {
    TempDir dir;
    const auto file = dir / "a.ini";
    writeBytes(file, "[n]\r\nn=1\r\n");
    // The first entry of both batches is valid, so saving entry by entry would leave n=2 behind.
    const IniEntry breaks[] = {{"n", "n", "2"}, {"add", "1", "a\r\nb"}};
    EXPECT_FALSE(iniWriteAll(file, breaks));
    const IniEntry noGbk[] = {{"n", "n", "2"}, {"add", "1", "😀"}};
    EXPECT_FALSE(iniWriteAll(file, noGbk));
    EXPECT_EQ(readBytes(file), "[n]\r\nn=1\r\n");
    EXPECT_FALSE(iniWriteAll(dir / "no-folder" / "a.ini", breaks));
}

TEST(IniWriteAll, ErasedKeysLeaveEveryLineOfThemInTheSectionThatIsRead) {
    struct Case {
        const char* name;
        std::vector<IniEntry> entries;
        const char* after;
    };
    const char* before = "[get]\r\na.zip=x1\r\nb.zip=y\r\nA.ZIP = x2\r\n; a.zip=comment\r\n[in]\r\na.zip=界面\r\n[get]\r\na.zip=x3\r\n";
    const Case cases[] = {
        {"every line of the key, in any letter case, only in the first section of its name",
         {iniErasure("GET", "a.zip")},
         "[get]\r\nb.zip=y\r\n; a.zip=comment\r\n[in]\r\na.zip=界面\r\n[get]\r\na.zip=x3\r\n"},
        {"keys of several sections at once",
         {iniErasure("get", "a.zip"), iniErasure("in", "a.zip"), iniErasure("time", "a.zip")},
         "[get]\r\nb.zip=y\r\n; a.zip=comment\r\n[in]\r\n[get]\r\na.zip=x3\r\n"},
        {"written after the erasure: the key is back",
         {iniErasure("get", "b.zip"), {"get", "b.zip", "z"}},
         "[get]\r\na.zip=x1\r\nb.zip=z\r\nA.ZIP = x2\r\n; a.zip=comment\r\n[in]\r\na.zip=界面\r\n[get]\r\na.zip=x3\r\n"},
        {"erased after it was written, new or old",
         {{"get", "b.zip", "z"}, {"get", "c.zip", "new"}, iniErasure("get", "b.zip"), iniErasure("get", "c.zip")},
         "[get]\r\na.zip=x1\r\nA.ZIP = x2\r\n; a.zip=comment\r\n[in]\r\na.zip=界面\r\n[get]\r\na.zip=x3\r\n"},
        {"a key that is not there",
         {iniErasure("get", "c.zip"), iniErasure("none", "a.zip")},
         before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "add.ini";
        writeBytes(file, utf8ToGbkStrict(before).value());
        ASSERT_TRUE(iniWriteAll(file, c.entries));
        EXPECT_EQ(readBytes(file), utf8ToGbkStrict(c.after).value());
    }
}

TEST(IniWriteAll, ErasingFromAMissingFileCreatesNothing) {
    TempDir dir;
    const IniEntry erasure[] = {iniErasure("get", "a.zip")};
    // Having nothing to erase counts as success.
    ASSERT_TRUE(iniWriteAll(dir / "add.ini", erasure));
    EXPECT_FALSE(std::filesystem::exists(dir / "add.ini"));
}

}  // namespace
}  // namespace korvana
