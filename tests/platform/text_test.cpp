#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace korvana {
namespace {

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
    };
    for (const auto& c : cases) EXPECT_EQ(escapedControls(c.text), c.shown) << c.shown;
}

TEST(Text, MegabytesRoundUpAndSurviveTheLargestSize) {
    EXPECT_EQ(megabytesText(0), "0 MB");
    EXPECT_EQ(megabytesText(1), "1 MB");
    EXPECT_EQ(megabytesText(std::int64_t{1} << 20), "1 MB");
    EXPECT_EQ(megabytesText((std::int64_t{1} << 20) + 1), "2 MB");
    EXPECT_EQ(megabytesText(INT64_MAX), "8796093022208 MB");
}

}  // namespace
}  // namespace korvana
