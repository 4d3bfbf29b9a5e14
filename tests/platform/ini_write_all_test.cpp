#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/ini.h"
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
