#include "net/player_query.h"

#include <gtest/gtest.h>

#include <mutex>

#include "net/test_http_server.h"
#include "support/scripted_notice.h"

namespace korvana {
namespace {

using test::ReceivedRequest;
using test::Reply;
using test::TestHttpServer;

// The expected bytes are UTF-8: 电 becomes the three escapes %E7%94%B5. Even - _ . and ~ are
// escaped, while a blank passes through unchanged; in the query test below it reaches the server
// as %20.
TEST(PercentEncodeGbk, EncodesChineseAndThePunctuationButKeepsLettersDigitsAndBlanks) {
    struct Case {
        std::string text, expected;
    };
    const std::vector<Case> cases = {
        {"电信十二", "%E7%94%B5%E4%BF%A1%E5%8D%81%E4%BA%8C"},
        {"Faker 01", "Faker 01"},
        {"a b", "a b"},
        {"`~!@#$%^&*()-_=+", "%60%7E%21%40%23%24%25%5E%26%2A%28%29%2D%5F%3D%2B"},
        {"[{]};:'\\|,<.>/?\"", "%5B%7B%5D%7D%3B%3A%27%5C%7C%2C%3C%2E%3E%2F%3F%22"},
        {"\r\n\t", "%0D%0A%09"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(percentEncodeGbk(c.text), c.expected) << c.text;
}

TEST(Regions, ChoosingAnItemSetsItsServerCode) {
    WindowState state;
    EXPECT_EQ(state.selectedServerCode.get(), "暂未选择大区");
    // Numbers count from 1, while kRegions counts from 0: choice 9 is kRegions[8]. The codes do
    // not follow the numbers, since 9 gives 电信十二 and 10 gives 电信九.
    const std::vector<std::pair<int, std::string>> choices = {
        {1, "电信一"}, {9, "电信十二"}, {10, "电信九"}, {19, "电信十九"}, {20, "网通一"}, {26, "教育网专区"}};
    for (const auto& [number, code] : choices) {
        onRegionChosen(state, number);
        EXPECT_EQ(state.selectedServerCode.get(), code);
    }
    EXPECT_STREQ(kRegions[8].name, "钢铁烈阳");
    EXPECT_STREQ(kRegions[9].name, "裁决之地");
    // 0 and 27 lie just outside 1 to 26. They must leave the last valid choice in place, neither
    // clearing it nor reading past the table.
    onRegionChosen(state, 0);
    onRegionChosen(state, 27);
    EXPECT_EQ(state.selectedServerCode.get(), "教育网专区");
}

class PlayerQueryTest : public ::testing::Test {
protected:
    PlayerQueryTest()
        : server([this](const ReceivedRequest&) {
              Reply reply;
              std::lock_guard lock(mutex);
              reply.body = answerPage;
              return reply;
          }),
          services{notice, {}} {
        services.settings.playerDetail = server.url("/playerDetail.php?serverName=");
        services.settings.playerHelpLink = "http://help.example/article/42";
    }
    // Set under the lock: the server's thread reads it, and the requests that order the two pass
    // through the network helper, where the race detector cannot follow them.
    void answerWith(std::string page) {
        std::lock_guard lock(mutex);
        answerPage = std::move(page);
    }
    std::mutex mutex;
    std::string answerPage;
    TestHttpServer server;
    test::ScriptedNotice notice;
    NetServices services;
    WindowState state;
};

TEST_F(PlayerQueryTest, ShowsTheRatingAndHiddenScoreFromTheAnswerPage) {
    answerWith("<a href=\"http://help.example/article/42\">?</a> <div>战斗力</div></a>\r\n"
        "                12345 = 基础 + 678(隐藏分)</span> <div class=\"combat-assess-content \">x</div>");
    onRegionChosen(state, 9);
    state.roleNameEdit.set("风 暴");
    queryPlayer(state, services);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target,
              "/playerDetail.php?serverName=%E7%94%B5%E4%BF%A1%E5%8D%81%E4%BA%8C&playerName=%E9%A3%8E%20%E6%9A%B4");
    ASSERT_EQ(notice.shown().size(), 1u);
    EXPECT_EQ(notice.shown()[0].text, "该角色的战斗力为： <div>战斗力</div></a>12345\r\n该角色的隐藏分为：678");
    EXPECT_EQ(notice.shown()[0].icon, NoticeIcon::Information);
    EXPECT_EQ(notice.shown()[0].title, "提示：");
}

TEST_F(PlayerQueryTest, APageWithoutARatingIsNoResult) {
    onRegionChosen(state, 1);
    state.roleNameEdit.set("someone");
    for (const std::string& page :
         {std::string("<html><body>维护中</body></html>"),
          std::string("<a href=\"http://help.example/article/42\">?</a>\r\n") + std::string(17, ' ') + "= 基础 + (x) combat-assess-content "}) {
        answerWith(page);
        queryPlayer(state, services);
    }
    ASSERT_EQ(notice.shown().size(), 2u);
    for (const auto& shown : notice.shown()) {
        EXPECT_EQ(shown.text, "查询网站的页面上没有找到该角色的战斗力，请稍后重试！");
        EXPECT_EQ(shown.icon, NoticeIcon::Error);
    }
}

TEST_F(PlayerQueryTest, TellsWhatIsMissingOrWrong) {
    queryPlayer(state, services);  // no region chosen
    onRegionChosen(state, 1);
    queryPlayer(state, services);  // no role name
    state.roleNameEdit.set("nobody");
    answerWith("<img src=\"/img/call2login.gif\">");
    queryPlayer(state, services);
    quickReset(state);
    EXPECT_EQ(state.roleNameEdit.get(), "");
    EXPECT_EQ(state.regionComboText.get(), "");
    state.roleNameEdit.set("again");
    queryPlayer(state, services);  // the region is gone after the reset
    NetServices unreachable{notice, {}};
    unreachable.settings.playerDetail = "http://127.0.0.1:1/playerDetail.php?serverName=";
    unreachable.settings.playerHelpLink = "http://help.example/article/42";
    onRegionChosen(state, 2);
    queryPlayer(state, unreachable);
    EXPECT_EQ(notice.texts(), (std::vector<std::string>{"你还没有选择大区,请选择大区！", "请填写角色名！",
                                                        "该角色不存在!请检查角色名或者大区!",
                                                        "你还没有选择大区,请选择大区！",
                                                        "无法连接战绩查询网站，请稍后重试！"}));
    for (const auto& shown : notice.shown()) {
        EXPECT_EQ(shown.icon, NoticeIcon::Error);
        EXPECT_EQ(shown.title, "提示：");
    }
    EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace korvana
