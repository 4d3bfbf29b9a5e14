#include "net/text_extract.h"

#include <gtest/gtest.h>

namespace korvana {
namespace {

TEST(TextBetween, CutsBetweenMarkers) {
    struct Case {
        std::string text, left, right;
        bool ignoreCase;
        size_t start;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"最新版本：1.4.6：最新版本", "最新版本：", "：最新版本", true, 0, "1.4.6"},
        {"xx R yy", "a", "R", true, 0, ""},               // left marker missing, right present
        {"a-b", "a", "c", true, 0, ""},                   // right marker missing
        {"<B>bold</b>", "<b>", "</B>", true, 0, "bold"},  // case ignored
        {"<B>bold</b>", "<b>", "</B>", false, 0, ""},
        {"k=1;k=2;", "k=", ";", true, 3, "2"},            // from a start position
        {"head:tail", "", ":", true, 0, "head"},          // empty left: from the beginning
        {"head:tail", ":", "", true, 0, "tail"},          // empty right: to the end
        {"AAxAA", "AA", "AA", true, 0, "x"},              // right searched after the left marker
        {"mark mark", "mark", "mark", true, 0, " "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textBetween(c.text, c.left, c.right, c.ignoreCase, c.start), c.expected) << c.text;
}

TEST(AllBetween, ReturnsEveryMatchOnItsOwnLine) {
    const std::string section =
        "<li><img src=\"a.jpg\" alt=\"1\"></li>\r\n<li><IMG SRC= \"b.jpg\"  alt=\"2\"></li><img src=\"c.jpg\" ALT=\"3\">\n"
        "<img src=\"split.jpg\"\nalt=\"4\">";
    const auto found = allBetween(section, "img src=", "alt=");
    EXPECT_EQ(found, (std::vector<std::string>{"\"a.jpg\" ", " \"b.jpg\"  ", "\"c.jpg\" "}));
}

TEST(AllBetween, MarkersMatchLiterally) {
    EXPECT_EQ(allBetween("f(a)=1; f(b)=2; fxa)=3", "f(", ")="), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(allBetween("a.b[1] a.b[2] axb[3]", "a.b[", "]"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(allBetween("x|y 1 x|y", "x|y ", " x|y"), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(allBetween("nothing here", "<", ">").empty());
}

TEST(AllBetween, HandlesAOneMebibyteLine) {
    std::string line;
    while (line.size() < (1u << 20)) line += "<img src=\"p.jpg\" alt=\"x\">" + std::string(100, 'z');
    const auto found = allBetween(line, "img src=", "alt=");
    EXPECT_EQ(found.size(), line.size() / (25 + 100) + (line.size() % 125 ? 1 : 0));
    // One long match across the whole line works as well.
    const std::string longValue = "<" + std::string(1u << 20, 'v') + ">";
    const auto whole = allBetween(longValue, "<", ">");
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].size(), 1u << 20);
}

TEST(Utf8ToGbk, KeepsOnlyValidUtf8WithGbkForms) {
    struct Case {
        std::string bytes;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"最新版本：1.4.6", "最新版本：1.4.6"},
        {"plain ascii", "plain ascii"},
        {"", ""},
        {"\xe6\x9c\x80\xff", ""},          // broken UTF-8
        {"ok \xe6\x9c", ""},               // cut sequence at the end
        {"emoji \xf0\x9f\x98\x80", ""},    // no GBK form
        {"\xcf\xde\xd6\xc6", ""},          // GBK bytes are not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToGbk(c.bytes), c.expected);
}

}  // namespace
}  // namespace korvana
