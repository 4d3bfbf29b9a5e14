/*
 * Opens the main window over a temporary game folder and checks the state it starts in: which
 * controls show, what it takes from the ini file in that folder, which background it uses and
 * which notices come up. Files on disk and fixture fields such as lookup, demo and drawnNotices
 * have to be in place before open(), which builds the window from them. Tests that open it more
 * than once reset the window between rounds, while the host and the folders carry over.
 */
#include <set>

#include "app/window_fixture.h"
#include "platform/text/ini.h"

namespace korvana::test {
namespace {

TEST_F(MainWindowTest, StartsOnTheHomePageWithOnlyTheTabsTheLaunchButtonAndTheHeroes) {
    open();
    const std::set<std::string> expected = {"homeTab", "beautifyTab", "toolsTab", "settingsTab", "launchGameButton",
                                            "heroPictures"};
    // Compares both ways: a listed name must be shown and any other name must be hidden.
    for (const auto& [name, shown] : visibility()) EXPECT_EQ(shown, expected.count(name) == 1) << name;
    EXPECT_EQ(host->title(window->id()), "Korvana");
    EXPECT_EQ(host->windowRect(window->id()), (Rect{50, 50, 800, 500}));
    EXPECT_EQ(window->controls().mainWindow.flags(), 244);
    EXPECT_EQ(window->state().selectedServerCode.get(), "暂未选择大区");
    EXPECT_TRUE(std::filesystem::is_directory(game / "Skin"));
}

TEST_F(MainWindowTest, UpdateCheckBoxFollowsIntoIni) {
    struct Case {
        const char* value;  // nullptr: no key
        bool ticked;
    };
    // The case without a key has to come first: into.ini is shared by the rounds, so a value
    // written by one would still be there in the next.
    for (const Case c : {Case{nullptr, true}, Case{"1", true}, Case{"0", false}}) {
        if (c.value) {
            ASSERT_TRUE(iniWrite(game / "into.ini", "检测更新", "是否", c.value));
        }
        open();
        EXPECT_EQ(window->controls().autoUpdateCheck.CheckState(), c.ticked) << (c.value ? c.value : "none");
        EXPECT_EQ(window->state().autoUpdateCheck.ticked(), c.ticked);
        window.reset();
    }
}

TEST_F(MainWindowTest, CustomBackgroundReplacesTheBuiltInOne) {
    const std::string picture = solidPicture(argb(255, 10, 200, 10));
    writeBytes(game / "Skin" / "BackSkin.jpg", picture);
    open();
    EXPECT_EQ(window->backgroundBytes(), picture);
    // The window's own picture shows it: the background under the tabs is green.
    const Argb pixel = window->controls().mainWindow.background().pixel(400, 250);
    // Bits 8 to 15 hold green, which is 200 in the picture written above. The bound of 150 leaves
    // room for a drawn value that is not exactly 200.
    EXPECT_GT((pixel >> 8) & 0xFF, 150u);
}

TEST_F(MainWindowTest, APictureThatDoesNotDecodeKeepsTheBuiltInBackground) {
    writeBytes(game / "Skin" / "BackSkin.jpg", "not a picture");
    open();
    EXPECT_NE(window->backgroundBytes(), "not a picture");
}

TEST_F(MainWindowTest, AFolderFoundAfterStartIsReadLikeASavedOne) {
    ASSERT_TRUE(iniWrite(game / "into.ini", "美化包", "当前版本号", "2.1"));
    ASSERT_TRUE(iniWrite(game / "into.ini", "挂载", "载入边框", "1"));
    // open(false) passes no game folder, so the path can only come from this lookup. Both ini
    // values are written beforehand so that the found folder already has something to read.
    lookup = [this] { return std::optional<std::filesystem::path>(game.root()); };
    open(false);
    EXPECT_EQ(window->state().gameFolderEdit.get(), game.root().string());
    EXPECT_EQ(window->controls().gameFolderEdit.Text(), game.root().string());
    EXPECT_EQ(window->state().packageVersionLabel.get(), "美化包版本：2.1  ");
    // The mount state of the found folder counts: a later mount keeps this entry.
    EXPECT_EQ(window->state().载入边框.get(), "Korvana\\zrbk.zip");
    EXPECT_TRUE(std::filesystem::is_directory(game / "Skin"));
}

TEST_F(MainWindowTest, WithoutAnyFolderTheWindowStillOpens) {
    lookup = [] { return std::optional<std::filesystem::path>(); };
    open(false);
    EXPECT_TRUE(window->state().gameFolderEdit.get().empty());
    EXPECT_EQ(noticeTexts(), (std::vector<std::string>{"未能找到英雄联盟目录，请运行一次游戏后再重试。"}));
}

TEST_F(MainWindowTest, TheDemoFolderIsNeverSavedAsTheGameFolder) {
    struct Case {
        bool demo;
        const char* savedPath;  // what config.ini holds afterwards
    };
    for (const Case c : {Case{true, ""}, Case{false, nullptr}}) {
        // Without this the second round could read what the first one left in the settings.
        std::filesystem::remove(settingsPath());
        demo = c.demo;
        open();
        // The notice record runs on across both rounds, so only the difference counts what this
        // click caused.
        const size_t noticesBefore = notice.shown().size();
        clickControl(window->controls().settingsTab);
        clickControl(window->controls().savePathCheck);
        const SettingsFile settings(settingsPath());
        // A null savedPath stands for the fixture's own path, which is known only at run time.
        const std::string expected = c.savedPath ? c.savedPath : game.root().string();
        EXPECT_EQ(settings.read("配置", "游戏路径"), expected) << c.demo;
        EXPECT_EQ(window->controls().savePathCheck.CheckState(), !c.demo);
        EXPECT_EQ(notice.shown().size() - noticesBefore, c.demo ? 1u : 0u);
        window.reset();
    }
}

TEST_F(MainWindowTest, StartUpNoticesStandOverTheShownWindow) {
    lookup = [] { return std::optional<std::filesystem::path>(); };
    drawnNotices = true;
    std::vector<bool> windowShownUnderBox;
    // Set before open(), because the box can come up while open() is still running. Each box found
    // is noted and closed, and true is returned; without a box the answer is false.
    host->onIdle = [&] {
        for (WindowId id : host->windowIds()) {
            Ex_Window* box = Ex_Window::fromWindow(id);
            if (!box || box->property("Ex_Wnd_Flags") != 3) continue;
            windowShownUnderBox.push_back(host->isVisible(window->id()));
            host->postMessage(id, WM_CLOSE, 0, 0);
            return true;
        }
        return false;
    };
    open(false);
    window->waitForBackgroundWork();
    // Exactly one entry is expected, so a second box fails the test just as a hidden main window
    // does.
    EXPECT_EQ(windowShownUnderBox, (std::vector<bool>{true}));
}

}  // namespace
}  // namespace korvana::test
