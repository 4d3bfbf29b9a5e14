/*
 * Checks reading and writing of ini files that are stored in GBK while callers pass and receive
 * UTF-8. Reading is lenient: a missing file, section or key and an undecodable line give an empty
 * value and leave the rest usable. Writing is strict: it changes one key, keeps the other bytes as
 * they were, and refuses input that would not fit the format. Tests compare the raw file after a
 * write, since reading back through the same code would hide changes to other lines.
 */
#include "platform/text/ini.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/text/codepage.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

// value() throws for text that has no GBK form, so the literals used with this helper must be
// encodable.
std::string gbk(std::string_view utf8) { return utf8ToGbkStrict(utf8).value(); }

TEST(Ini, MissingFileSectionOrKeyReadsEmpty) {
    TempDir dir;
    EXPECT_EQ(iniRead(dir / "none.ini", "配置", "游戏路径"), "");
    writeBytes(dir / "a.ini", gbk("[配置]\r\n游戏路径=D:\\LOL\r\n"));
    EXPECT_EQ(iniRead(dir / "a.ini", "其他", "游戏路径"), "");
    EXPECT_EQ(iniRead(dir / "a.ini", "配置", "是否保存路径"), "");
    EXPECT_EQ(iniRead(dir / "a.ini", "配置", "游戏路径"), "D:\\LOL");
}

TEST(Ini, ReadsWithPlatformEdgeRules) {
    TempDir dir;
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"[Net]\nHost=a\n", "net", "HOST", "a"},                        // names ignore case, LF file
        {"[Net]\r\n  Host  =  a b  \r\n", "Net", "Host", "a b"},        // blanks trimmed
        {"[Net]\r\nHost=\"quoted\"\r\n", "Net", "Host", "quoted"},      // quotes taken off
        {"Host=top\r\n[Net]\r\nOther=1\r\n", "Net", "Host", ""},        // keys before sections belong to none
        {"[Net]\r\n;Host=comment\r\nHost=real\r\n", "Net", "Host", "real"},
        {"[Net]\r\nHost=first\r\nHost=second\r\n", "Net", "Host", "first"},
        {"[Net]\r\n\r\nHost=after blank\r\n", "Net", "Host", "after blank"},
        {"[A]\r\nk=1\r\n[B]\r\nk=2\r\n", "B", "k", "2"},
    };
    for (const Case& c : cases) {
        // The same file is overwritten for each case, so a read that answered from earlier
        // contents would fail here.
        writeBytes(dir / "c.ini", c.file);
        EXPECT_EQ(iniRead(dir / "c.ini", c.section, c.key), c.expected) << c.file;
    }
}

TEST(Ini, ALineThatIsNotGbkLeavesEveryOtherLineReadable) {
    TempDir dir;
    // 0x81 opens a two-byte character; a line break cannot close it.
    const std::string file = gbk("[配置]\r\n名称=第一\r\n") + "坏=\x81\r\n" + gbk("其他=第二\r\n[表]\r\n键=第三\n");
    writeBytes(dir / "b.ini", file);
    const IniDocument document = IniDocument::read(dir / "b.ini");
    EXPECT_EQ(document.get("配置", "名称"), "第一");
    EXPECT_EQ(document.get("配置", "坏"), "");
    EXPECT_EQ(document.get("配置", "其他"), "第二");
    EXPECT_EQ(document.get("表", "键"), "第三");
    // The write has to go through although the file holds an undecodable line, which means that
    // line is carried over as bytes and not converted and encoded again.
    ASSERT_TRUE(iniWrite(dir / "b.ini", "表", "新", "值"));
    EXPECT_NE(readBytes(dir / "b.ini").find("坏=\x81\r\n"), std::string::npos);  // kept as it was
}

TEST(Ini, LongValueIsCutAtTheCapWithoutSplittingACharacter) {
    TempDir dir;
    writeBytes(dir / "l.ini", "[s]\r\nk=" + std::string(20000, 'x') + "\r\n");
    EXPECT_EQ(iniRead(dir / "l.ini", "s", "k").size(), kIniValueLimit);
    // 10239 is odd: the 5120th two-byte character would straddle the cap and is left out.
    std::string chinese;
    for (int i = 0; i < 6000; ++i) chinese += "中";
    ASSERT_TRUE(iniWrite(dir / "c.ini", "s", "k", chinese));
    // The cap counts GBK bytes: 5119 characters take 10238, and one more would need 10240. The
    // result is UTF-8 with three bytes per character, so the returned string is 15357 bytes long,
    // more than the cap itself.
    EXPECT_EQ(iniRead(dir / "c.ini", "s", "k").size(), 5119u * 3);
}

TEST(Ini, WriteCreatesFileSectionAndKeyInGbk) {
    TempDir dir;
    ASSERT_TRUE(iniWrite(dir / "into.ini", "挂载", "界面UI", "1"));
    EXPECT_EQ(readBytes(dir / "into.ini"), gbk("[挂载]\r\n界面UI=1\r\n"));
    ASSERT_TRUE(iniWrite(dir / "into.ini", "挂载", "载入边框", "0"));
    ASSERT_TRUE(iniWrite(dir / "into.ini", "检测更新", "是否", "1"));
    // A new key goes to the end of its own section and a new section to the end of the file. A
    // file made from nothing gets CRLF line ends.
    EXPECT_EQ(readBytes(dir / "into.ini"), gbk("[挂载]\r\n界面UI=1\r\n载入边框=0\r\n[检测更新]\r\n是否=1\r\n"));
    EXPECT_EQ(iniRead(dir / "into.ini", "挂载", "载入边框"), "0");
}

TEST(Ini, WriteKeepsEveryOtherLine) {
    TempDir dir;
    const std::string before = "top=1\r\n; comment\r\n[A]\r\nx = 1\r\n\r\n[B]\r\ny=2\r\n";
    writeBytes(dir / "k.ini", before);
    ASSERT_TRUE(iniWrite(dir / "k.ini", "a", "X", "9"));
    ASSERT_TRUE(iniWrite(dir / "k.ini", "A", "new", "n"));
    // The changed line is rewritten whole, with the caller's spelling and without the blanks
    // around the equals sign, while the header keeps its own case. The new key goes above the
    // blank line that separates the section from the next.
    EXPECT_EQ(readBytes(dir / "k.ini"), "top=1\r\n; comment\r\n[A]\r\nX=9\r\nnew=n\r\n\r\n[B]\r\ny=2\r\n");
}

TEST(Ini, WriteKeepsTheLineEndingsOfAnLfFile) {
    TempDir dir;
    writeBytes(dir / "lf.ini", "[A]\nx=1\n");
    ASSERT_TRUE(iniWrite(dir / "lf.ini", "A", "y", "2"));
    EXPECT_EQ(readBytes(dir / "lf.ini"), "[A]\nx=1\ny=2\n");
}

TEST(Ini, WriteFailsAndChangesNothing) {
    TempDir dir;
    EXPECT_FALSE(iniWrite(dir / "missing" / "a.ini", "s", "k", "v"));
    // The missing folder must not be created on the way to a failure.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    writeBytes(dir / "a.ini", "[s]\r\nk=old\r\n");
    // A line break inside the value would turn into a second line of the file, so the value is
    // refused.
    EXPECT_FALSE(iniWrite(dir / "a.ini", "s", "k", "two\r\nlines"));
    EXPECT_FALSE(iniWrite(dir / "a.ini", "s", "k", "\xF0\x9F\x98\x80"));  // no GBK form
    EXPECT_EQ(readBytes(dir / "a.ini"), "[s]\r\nk=old\r\n");
}

TEST(Ini, LinesOverTheProfileLimitAreNotReadAndAreKeptByWrites) {
    TempDir dir;
    const std::string longLine = "[long]" + std::string(kIniLineLimit, 'x');
    const std::string longKey = "k=" + std::string(kIniLineLimit, 'v');
    // Two characters go to "a=", which makes this line exactly kIniLineLimit long, whereas the
    // line for k is two over. The line break is not counted.
    const std::string atLimit = "a=" + std::string(kIniLineLimit - 2, 'w');
    writeBytes(dir / "f.ini", longLine + "\r\n[s]\r\n" + longKey + "\r\n" + atLimit + "\r\nb=2\r\n");
    const IniDocument document = IniDocument::read(dir / "f.ini");
    EXPECT_EQ(document.get("s", "k"), "");
    // The line is read, yet its value is still cut at the separate limit for values.
    EXPECT_EQ(document.get("s", "a").size(), kIniValueLimit);  // a line at the limit is read
    EXPECT_EQ(document.get("s", "b"), "2");
    ASSERT_TRUE(iniWrite(dir / "f.ini", "s", "c", "3"));
    EXPECT_EQ(readBytes(dir / "f.ini"),
              longLine + "\r\n[s]\r\n" + longKey + "\r\n" + atLimit + "\r\nb=2\r\nc=3\r\n");
}

TEST(Ini, ConcurrentWritersOfOneFileLoseNoKey) {
    TempDir dir;
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
        // t is copied because the loop changes it while the threads run. dir can be captured by
        // reference, since the threads are joined before it goes away.
        writers.emplace_back([&dir, t] {
            // The keys are distinct across threads: thread 3 at step 7 writes k307. With 160 keys
            // in one file, two writers starting from the same old contents would drop one of them,
            // so reading, changing and replacing must happen as one step.
            for (int i = 0; i < 20; ++i)
                EXPECT_TRUE(iniWrite(dir / "c.ini", "s", "k" + std::to_string(t * 100 + i), std::to_string(i)));
        });
    }
    for (auto& w : writers) w.join();
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(iniRead(dir / "c.ini", "s", "k" + std::to_string(t * 100 + i)), std::to_string(i));
}

}  // namespace
}  // namespace korvana
