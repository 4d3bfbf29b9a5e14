// Stored names: pinyin, the millisecond clock and the note time.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "library/stored_name.h"
#include "platform/text/codepage.h"

namespace korvana {
namespace {

TEST(Pinyin, NamesFromTheirGbkBytes) {
    struct Case {
        const char* name;
        const char* pinyin;
    };
    const Case cases[] = {
        {"蓝色界面.zip", "lansejiemian"},
        {"蓝a.zip", "lan"},
        {"a蓝.zip", ""},          // 蓝 starts at an odd byte
        {"ＡＢ蓝.zip", "lan"},     // full-width letters become one byte each first
        {"Skin1.zip", ""},
        {"绿色.zip", "lvse"},      // ü is written v
        {"长城行.zip", "zhangchengxing"},  // the first reading of each
        {"蓝", "lan"},
        {"蓝x", "lan"},           // a last odd byte is dropped
        {"😀蓝.zip", ""},         // no GBK form: one byte, so 蓝 is at an odd position
    };
    for (const Case& c : cases) EXPECT_EQ(pinyinOf(c.name), c.pinyin) << c.name;
}

TEST(Pinyin, EveryGb2312CharacterHasAReading) {
    int characters = 0;
    for (int first = 0xB0; first <= 0xF7; ++first) {
        for (int second = 0xA1; second <= 0xFE; ++second) {
            const std::string unit{static_cast<char>(first), static_cast<char>(second)};
            const std::string_view reading = gb2312Pinyin(static_cast<unsigned char>(first), static_cast<unsigned char>(second));
            if (!gbkToUtf8Strict(unit)) {
                EXPECT_EQ(reading, "") << std::hex << first << second;
                continue;
            }
            ++characters;
            EXPECT_TRUE(std::regex_match(std::string(reading), std::regex("[a-z]+"))) << std::hex << first << second;
        }
    }
    EXPECT_EQ(characters, 6763);
    EXPECT_EQ(gb2312Pinyin(0xA1, 0xA1), "");  // punctuation row
    EXPECT_EQ(gb2312Pinyin(0xF8, 0xA1), "");  // beyond GB2312
}

TEST(Pinyin, TheWindowRunsAfterEveryUnit) {
    int calls = 0;
    pinyinOf("蓝色界面.zip", [&] { ++calls; });  // 8 + 4 bytes
    EXPECT_EQ(calls, 6);
}

TEST(StoredName, ShapeAndClock) {
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string millis = currentTimeMillisText();
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
    ASSERT_TRUE(std::regex_match(millis, std::regex("[1-9][0-9]{12}"))) << millis;
    EXPECT_GE(std::stoll(millis), before);
    EXPECT_LE(std::stoll(millis), after);

    std::smatch parts;
    const std::string blue = makeStoredName("蓝色界面.zip");
    ASSERT_TRUE(std::regex_match(blue, parts, std::regex("lansejiemian([0-9]{13})([a-z])\\.zip"))) << blue;
    const std::string plain = makeStoredName("Skin1.zip");
    EXPECT_TRUE(std::regex_match(plain, std::regex("[0-9]{13}[a-z]\\.zip"))) << plain;
    // The letter is drawn: over many names more than one letter turns up.
    std::set<char> letters;
    for (int i = 0; i < 200; ++i) letters.insert(makeStoredName("a.zip")[13]);
    EXPECT_GT(letters.size(), 5u);
}

TEST(NoteTime, CutAfterTheLastPartThatIsNotZero) {
    struct Case {
        int hour, minute, second;
        const char* text;
    };
    const Case cases[] = {
        {13, 12, 5, "2015年1月18日13时12分5秒"},
        {13, 12, 0, "2015年1月18日13时12分"},
        {13, 0, 0, "2015年1月18日13时"},
        {13, 5, 0, "2015年1月18日13时5分"},
        {0, 0, 0, "2015年1月18日"},
        {0, 0, 7, "2015年1月18日0时0分7秒"},
    };
    for (const Case& c : cases) {
        std::tm t{};
        t.tm_year = 115;
        t.tm_mon = 0;
        t.tm_mday = 18;
        t.tm_hour = c.hour;
        t.tm_min = c.minute;
        t.tm_sec = c.second;
        EXPECT_EQ(noteTimeText(t), c.text);
    }
}

}  // namespace
}  // namespace korvana
