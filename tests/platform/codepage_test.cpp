/*
 * Checks that conversions between UTF-8, GBK and Big5 either carry the whole text over or fail,
 * and that full-width characters become their half-width forms.
 */
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

namespace korvana {
namespace {

TEST(Codepage, GbkRoundTrip) {
    const std::string text = "界面UI 挂载完成！€";
    const auto gbk = utf8ToGbkStrict(text);
    ASSERT_TRUE(gbk);
    // Two characters of two bytes each, so the encoding itself is checked and not just the round
    // trip.
    EXPECT_EQ(gbk->substr(0, 4), "\xBD\xE7\xC3\xE6");
    EXPECT_EQ(gbkToUtf8Strict(*gbk), text);
}

TEST(Codepage, StrictConversionsFailInsteadOfReplacing) {
    EXPECT_FALSE(utf8ToGbkStrict("a\xF0\x9F\x98\x80"));  // emoji: no GBK form
    EXPECT_FALSE(utf8ToGbkStrict("\xC3"));                // broken UTF-8
    EXPECT_FALSE(gbkToUtf8Strict("\xBD"));                // half a character
    EXPECT_FALSE(big5ToUtf8Strict("\xA4"));
}

TEST(Codepage, Big5ToUtf8) { EXPECT_EQ(big5ToUtf8Strict("\xA4\xA4\xA4\xE5"), "中文"); }

TEST(Codepage, FullWidthBecomesHalfWidth) {
    // The ideographic space becomes an ordinary one, while Chinese characters stay as they are.
    EXPECT_EQ(fullWidthToHalfWidth("ＡＢｃ１２！　（中）～"), "ABc12! (中)~");
    EXPECT_EQ(fullWidthToHalfWidth("plain 中文"), "plain 中文");
}

}  // namespace
}  // namespace korvana
