/*
 * Checks the text helpers with tables of input and expected output: escaping of control
 * characters, suffix comparison and sizes in megabytes.
 */
#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace korvana {
namespace {

// Escapes are written per byte, so a C1 character of two bytes gives two of them. In this default
// mode line feeds and tabs pass through, but a carriage return does not.
TEST(Text, ControlCharactersAreShownNotObeyed) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"蓝色界面.zip", "蓝色界面.zip"},
        {"\x1b]0;title\x07.zip", "\\x1b]0;title\\x07.zip"},
        {"line\nnext\tcolumn", "line\nnext\tcolumn"},
        {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
        {"\r", "\\x0d"},
        {"csi\xc2\x9b" "2J\xc2\x80\xc2\x9f", "csi\\xc2\\x9b" "2J\\xc2\\x80\\xc2\\x9f"},  // C1 characters
        {"\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},  // the first characters after C1 stay
        {"gbk\xc0\xb6\x9b", "gbk\\xc0\\xb6\\x9b"},  // bytes that are not UTF-8, a lone 0x9B among them
        {"cut\xe6\x9c", "cut\\xe6\\x9c"},
    };
    for (const auto& c : cases) EXPECT_EQ(escapedControls(c.text), c.shown) << c.shown;
}

// A text shorter than the suffix never matches, and an empty suffix matches.
TEST(Text, EndsWithIgnoringCaseFoldsAsciiOnly) {
    const struct {
        std::string text;
        std::string suffix;
        bool ends;
    } cases[] = {
        {"pack.zip", ".zip", true}, {"PACK.ZIP", ".zip", true}, {"pack.zip.txt", ".zip", false},
        {"zip", ".zip", false},     {"", ".zip", false},        {"a", "", true},
        {"界面.ZiP", ".zip", true},
    };
    for (const auto& c : cases) EXPECT_EQ(endsWithIgnoringCase(c.text, c.suffix), c.ends) << c.text;
}

// Used for a value inside a line: a line feed kept as it is would let a file name start what looks
// like a new message.
TEST(Text, AValueShowsItsLineBreaksAndTabsEscaped) {
    EXPECT_EQ(escapedControls("a.zip\n[错误] 伪造\tx", LineBreaks::Escaped), "a.zip\\x0a[错误] 伪造\\x09x");
    EXPECT_EQ(escapedControls("蓝色\x1b[2J", LineBreaks::Escaped), "蓝色\\x1b[2J");
}

TEST(Text, MegabytesRoundUpAndSurviveTheLargestSize) {
    EXPECT_EQ(megabytesText(0), "0 MB");
    EXPECT_EQ(megabytesText(1), "1 MB");
    EXPECT_EQ(megabytesText(std::int64_t{1} << 20), "1 MB");
    EXPECT_EQ(megabytesText((std::int64_t{1} << 20) + 1), "2 MB");
    // This is 2^63 - 1 bytes, which rounds up to 2^43 MB. Adding 2^20 - 1 before dividing would
    // overflow here.
    EXPECT_EQ(megabytesText(INT64_MAX), "8796093022208 MB");
}

}  // namespace
}  // namespace korvana
