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
    const IniEntry entries[] = {{"add", "1", "蓝.zip"}, {"ADD", "2", "b.zip"}, {"n", "N", "2"}, {"add", "1", "a.zip"}};
    ASSERT_TRUE(iniWriteAll(file, entries));
    EXPECT_EQ(readBytes(file), utf8ToGbkStrict("[n]\r\nN=2\r\n[add]\r\n1=a.zip\r\n2=b.zip\r\n").value());
}

TEST(IniWriteAll, NewKeysFollowTheirSectionsLastLineAndOnlyTheFirstSectionOfANameCounts) {
    TempDir dir;
    const auto file = dir / "a.ini";
    writeBytes(file, "[a]\r\nx=1\r\n\r\n[b]\r\ny=1\r\n[a]\r\nz=9\r\n");
    const IniEntry entries[] = {{"a", "p", "1"}, {"c", "q", "1"}, {"B", "Y", "2"},
                                {"d", "r", "1"}, {"C", "s", "2"}, {"a", "z", "3"}};
    ASSERT_TRUE(iniWriteAll(file, entries));
    EXPECT_EQ(readBytes(file),
              "[a]\r\nx=1\r\np=1\r\nz=3\r\n\r\n[b]\r\nY=2\r\n[a]\r\nz=9\r\n[c]\r\nq=1\r\ns=2\r\n[d]\r\nr=1\r\n");
    EXPECT_EQ(IniDocument::read(file).get("A", "Z"), "3");
}

TEST(IniWriteAll, AllOrNothing) {
    TempDir dir;
    const auto file = dir / "a.ini";
    writeBytes(file, "[n]\r\nn=1\r\n");
    const IniEntry breaks[] = {{"n", "n", "2"}, {"add", "1", "a\r\nb"}};
    EXPECT_FALSE(iniWriteAll(file, breaks));
    const IniEntry noGbk[] = {{"n", "n", "2"}, {"add", "1", "😀"}};
    EXPECT_FALSE(iniWriteAll(file, noGbk));
    EXPECT_EQ(readBytes(file), "[n]\r\nn=1\r\n");
    EXPECT_FALSE(iniWriteAll(dir / "no-folder" / "a.ini", breaks));
}

}  // namespace
}  // namespace korvana
