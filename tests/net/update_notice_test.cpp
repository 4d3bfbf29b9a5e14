/*
 * Drives the update check, the remote download switch and the startup check against a local HTTP
 * server, and reads the results from the messages shown and the window state. A test sets the page
 * text first, since the server hands out whatever the page holds when the request arrives. The
 * version, summary and switch value stand on the page between a marker and its mirrored twin. The
 * startup tests add a temporary game folder, where into.ini carries flags from one start to the
 * next, so there the order of the runs matters.
 */
#include "net/update_notice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "net/test_http_server.h"
#include "platform/text/ini.h"
#include "support/game_fixture.h"
#include "support/scripted_notice.h"

namespace korvana {
namespace {

using test::ReceivedRequest;
using test::Reply;
using test::TestHttpServer;

// A notice page server whose page the test sets.
class NoticeTest : public ::testing::Test {
protected:
    // The handler runs on a server thread while the test thread may be changing the page, so both
    // sides take pageMutex. The page address is set in the body because the port is known only
    // once the server has been built.
    NoticeTest()
        : server([this](const ReceivedRequest&) {
              Reply reply;
              std::lock_guard lock(pageMutex);
              reply.body = page;
              return reply;
          }),
          services{notice, {}} {
        services.settings.noticePage = server.url("/notice.txt");
        services.showUpdateSummary = [this] { ++summariesShown; };
    }
    void setPage(std::string text) {
        std::lock_guard lock(pageMutex);
        page = std::move(text);
    }

    // The order of these members matters. The handler uses pageMutex and page, so they are
    // declared before the server: they exist before it can answer, and they outlive it, as members
    // are destroyed in reverse order. In the same way notice stands before the services built from
    // it.
    std::mutex pageMutex;
    std::string page;
    TestHttpServer server;
    test::ScriptedNotice notice;
    NetServices services;
    WindowState state;
    int summariesShown = 0;
};

// The text between the version markers is "1.4.5修复", which counts as the current version. The
// switch value 1 shows the patch button but leaves the manual download button hidden, and the
// version label stays empty.
TEST_F(NoticeTest, UpToDateWithThePatchSwitchOn) {
    setPage("最新版本：1.4.5修复：最新版本 手动下载开关：1：手动下载开关");
    checkForUpdate(state, services);
    ASSERT_EQ(notice.shown().size(), 1u);
    EXPECT_EQ(notice.shown()[0].text, "当前版本为最新版本。");
    EXPECT_EQ(notice.shown()[0].icon, NoticeIcon::Information);
    EXPECT_EQ(notice.shown()[0].title, "提示：");
    EXPECT_TRUE(state.packagePatchButton.visible());
    EXPECT_FALSE(state.manualDownloadButton.visible());
    EXPECT_EQ(state.latestVersionLabel.get(), "");
}

// The switch value 0 shows both buttons here, where the value 1 in the test above shows only the
// patch button.
TEST_F(NoticeTest, ANewVersionFillsTheToolsPage) {
    setPage("最新版本：1.4.6：最新版本\r\n更新摘要：修复了挂载：更新摘要\r\n手动下载开关：0：手动下载开关");
    checkForUpdate(state, services);
    ASSERT_EQ(notice.shown().size(), 1u);
    EXPECT_EQ(notice.shown()[0].text, "发现新版本");
    EXPECT_EQ(notice.shown()[0].title, "最新版本：1.4.6");
    EXPECT_EQ(state.latestVersionText.get(), "1.4.6");
    EXPECT_EQ(state.latestVersionLabel.get(), "1.4.6");
    EXPECT_EQ(state.updateSummaryEdit.get(), "修复了挂载");
    EXPECT_EQ(state.manualDownloadButton.caption(), "立即更新");
    EXPECT_TRUE(state.manualDownloadButton.visible());
    EXPECT_TRUE(state.packagePatchButton.visible());
}

// The field is "1.4.5" without the "修复" that belongs to the current version's text. The comparison
// is of whole strings, not of numbers, so even this shorter text is announced as a new version.
TEST_F(NoticeTest, OnlyExactTextCountsAsUpToDate) {
    setPage("最新版本：1.4.5：最新版本手动下载开关：0：手动下载开关");
    checkForUpdate(state, services);
    EXPECT_EQ(notice.texts(), (std::vector<std::string>{"发现新版本"}));
}

TEST_F(NoticeTest, AnUnreadablePageOnlyAsksToRetry) {
    for (const std::string unreadable : {"", "\xd7\xee\xd0\xc2\xb0\xe6\xb1\xbe"}) {  // nothing; GBK bytes
        // Each round gets its own notice and window state, so a message or a visible button left
        // by the first page cannot satisfy the checks for the second.
        test::ScriptedNotice fresh;
        NetServices local{fresh, services.settings};
        setPage(unreadable);
        WindowState localState;
        checkForUpdate(localState, local);
        EXPECT_EQ(fresh.texts(), (std::vector<std::string>{"未获取到信息，请重试！"}));
        EXPECT_FALSE(localState.packagePatchButton.visible());
        EXPECT_FALSE(localState.manualDownloadButton.visible());
    }
    // The loop reported to its own notices, so the fixture's notice is still empty here and must
    // end up with exactly one message. The test counts on nothing listening on port 1, which makes
    // the request fail before there is a page at all.
    NetServices unreachable{notice, {}};
    unreachable.settings.noticePage = "http://127.0.0.1:1/notice.txt";
    checkForUpdate(state, unreachable);
    EXPECT_EQ(notice.texts(), (std::vector<std::string>{"未获取到信息，请重试！"}));
}

// The version field is judged and reported before the switch field is looked for, so a page with
// only the first gives two messages in this order.
TEST_F(NoticeTest, AMissingSwitchFieldAsksToRetryAfterTheVersionMessage) {
    setPage("最新版本：1.4.5修复：最新版本");
    checkForUpdate(state, services);
    EXPECT_EQ(notice.texts(), (std::vector<std::string>{"当前版本为最新版本。", "未获取到信息，请重试！"}));
}

// The value runs from "限制：" to the first dash after it and must be exactly "0". For "限制：0-1-" that
// is "0", so downloads are allowed; for "限制： 0-" it is " 0" with its blank, and for "限制：0 end"
// there is no closing dash, so both refuse.
TEST(RemoteSwitch, AllowsDownloadsOnlyForAZeroBeforeADash) {
    const std::vector<std::pair<std::string, bool>> pages = {
        {"<p>限制：0-</p>", true},   {"限制：1-", false}, {"限制： 0-", false},
        {"限制：0 end", false},      {"", false},         {"限制：0-1-", true},
    };
    for (const auto& [page, allowed] : pages) {
        EXPECT_EQ(switchPageAllows(page), allowed) << page;
        TestHttpServer server([&](const ReceivedRequest&) {
            Reply reply;
            reply.body = page;
            reply.headers = {"Content-Type: text/html; charset=utf-8"};
            return reply;
        });
        WindowState state;
        // The box starts with the opposite of the expected answer, so the check below passes only
        // if readRemoteSwitch really set it.
        state.downloadsAllowed.setTicked(!allowed);
        NetSettings settings;
        settings.switchPage = server.url("/switch");
        readRemoteSwitch(state, settings);
        EXPECT_EQ(state.downloadsAllowed.ticked(), allowed) << page;
        EXPECT_EQ(server.requests().at(0).method, "GET");
    }
    WindowState state;
    // Ticked beforehand, so the test shows that a failed request takes the permission away instead
    // of keeping the earlier value.
    state.downloadsAllowed.setTicked(true);
    NetSettings unreachable;
    unreachable.switchPage = "http://127.0.0.1:1/switch";
    readRemoteSwitch(state, unreachable);
    EXPECT_FALSE(state.downloadsAllowed.ticked());
}

// Adds what a startup check needs to the notice server: the ticked option and a game folder
// entered in the window. Tests that need another starting point change the state before they call
// run().
class StartupCheckTest : public NoticeTest {
protected:
    StartupCheckTest() {
        state.autoUpdateCheck.setTicked(true);
        state.gameFolderEdit.set(game.root().string());
    }
    // The callback supplies the game folder when the check asks for it. Here it reads the window
    // at once; the waiting tests further down put a delay or a late folder in its place.
    void run() {
        runStartupUpdateCheck(state, services, [this] { return gameOf(state); });
    }
    // Reads from the section "更新" of into.ini. One of the keys has the same name as the section,
    // so intoIni("更新") means the key, not the section.
    std::string intoIni(const char* key) { return iniRead(game / "into.ini", "更新", key); }

    test::GameFolderFixture game;
};

// An empty request list proves that the page was not even fetched, which a missing message alone
// would not show.
TEST_F(StartupCheckTest, DoesNothingWhenTheCheckIsOff) {
    state.autoUpdateCheck.setTicked(false);
    setPage("最新版本：9.9：最新版本");
    run();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(notice.shown().empty());
}

// Unlike checkForUpdate, the startup check only shows a message, and one with a different ending.
// It also leaves into.ini uncreated, so a start that finds a new version does not use up the
// first-start steps.
TEST_F(StartupCheckTest, ANewVersionIsToldWithoutTouchingTheToolsPage) {
    setPage("最新版本：1.4.6：最新版本");
    run();
    EXPECT_EQ(notice.texts(), (std::vector<std::string>{"发现新版本！"}));
    EXPECT_EQ(state.latestVersionLabel.get(), "");
    EXPECT_FALSE(state.manualDownloadButton.visible());
    EXPECT_FALSE(std::filesystem::exists(game / "into.ini"));
}

TEST_F(StartupCheckTest, AnUnreadablePageShowsNothing) {
    setPage("");
    run();
    EXPECT_TRUE(notice.shown().empty());
    EXPECT_FALSE(std::filesystem::exists(game / "into.ini"));
}

// The flags in into.ini decide what a start does. The first start sets both to 1, the second
// clears "修复环境", the third clears "更新", and the fourth finds both at 0. The second start must not
// show the up-to-date message as well, hence exactly one notice there and two in all at the end.
TEST_F(StartupCheckTest, FirstStartBookkeepingOverSuccessiveStarts) {
    setPage("最新版本：1.4.5修复：最新版本");
    test::writeBytes(game / "Date/qt/Tower恶魔防御塔-防御塔-不可恢复！.zip", "z");
    test::writeBytes(game / "Date/qt/取消最强王者资料框.jpg", "j");

    run();  // no into.ini yet: created with both flags, nothing shown
    EXPECT_TRUE(notice.shown().empty());
    EXPECT_EQ(intoIni("更新"), "1");
    EXPECT_EQ(intoIni("修复环境"), "1");

    run();  // the one-time notice, the change log and the renames
    ASSERT_EQ(notice.shown().size(), 1u);
    EXPECT_TRUE(notice.shown()[0].text.starts_with("通知：为配合用户自添加美化特新添加挂载功能。"));
    EXPECT_EQ(notice.shown()[0].icon, NoticeIcon::Warning);
    EXPECT_EQ(notice.shown()[0].title, "");
    EXPECT_EQ(summariesShown, 1);
    EXPECT_TRUE(std::filesystem::exists(game / "Date/qt/不可恢复-恶魔防御塔.zip"));
    EXPECT_TRUE(std::filesystem::exists(game / "Date/qt/卸载最强王者资料框.jpg"));
    EXPECT_FALSE(std::filesystem::exists(game / "Date/qt/取消最强王者资料框.jpg"));
    EXPECT_EQ(intoIni("修复环境"), "0");
    EXPECT_EQ(state.标签6.get(), "1");

    run();  // the one-time up-to-date message
    EXPECT_EQ(notice.texts().back(), "当前版本为最新版本！");
    EXPECT_EQ(intoIni("更新"), "0");

    run();  // later starts show nothing
    EXPECT_EQ(notice.shown().size(), 2u);
    EXPECT_EQ(summariesShown, 1);
}

// One notice is still expected and the flag still goes to 0: a missing tower package holds back
// the renames, not the rest of the one-time step.
TEST_F(StartupCheckTest, RenamesNothingWithoutTheTowerPackage) {
    setPage("最新版本：1.4.5修复：最新版本");
    test::writeBytes(game / "into.ini", "[更新]\r\n更新=1\r\n");  // 修复环境 missing counts as not done
    test::writeBytes(game / "Date/qt/取消最强王者资料框.zip", "z");
    run();
    EXPECT_EQ(notice.shown().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(game / "Date/qt/取消最强王者资料框.zip"));
    EXPECT_EQ(intoIni("修复环境"), "0");
}

TEST_F(StartupCheckTest, WaitsForTheGameFolderBeforeWritingBelowIt) {
    setPage("最新版本：1.4.5修复：最新版本");
    state.gameFolderEdit.set("");
    bool waited = false;
    // The folder field is empty when the check starts, and only this callback fills it. The flag
    // can therefore reach into.ini only if the check uses the folder the callback returns, not one
    // read earlier.
    runStartupUpdateCheck(state, services, [&] {
        waited = true;
        state.gameFolderEdit.set(game.root().string());  // detection has finished meanwhile
        return gameOf(state);
    });
    EXPECT_TRUE(waited);
    EXPECT_EQ(intoIni("更新"), "1");
}

TEST_F(StartupCheckTest, OnItsThreadItWaitsForTheGameFolderDetection) {
    setPage("最新版本：1.4.5修复：最新版本");
    state.gameFolderEdit.set("");
    std::promise<void> detection;
    std::thread check = startStartupUpdateCheck(state, services, detection.get_future().share());
    // The detection finds the folder a little later.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The pause gives a check that does not wait the time to write its file, which would show up
    // here.
    EXPECT_FALSE(std::filesystem::exists(game / "into.ini"));
    // The folder has to be set before the promise is fulfilled, because the check may read it as
    // soon as the future is ready. Joining the thread before into.ini is read makes sure that the
    // write is done.
    state.gameFolderEdit.set(game.root().string());
    detection.set_value();
    check.join();
    EXPECT_EQ(intoIni("更新"), "1");
}

// The callback returns what gameOf makes of an empty folder field. The fixture's folder does
// exist, so the last check shows that it is not used when the window does not name it.
TEST_F(StartupCheckTest, WritesNothingWhenNoGameFolderIsFound) {
    setPage("最新版本：1.4.5修复：最新版本");
    state.gameFolderEdit.set("");
    run();
    EXPECT_TRUE(notice.shown().empty());
    EXPECT_FALSE(std::filesystem::exists(game / "into.ini"));
}

}  // namespace
}  // namespace korvana
