/*
 * Runs the game folder code on real files in a temporary directory, then checks the window state,
 * the notices and what config.ini holds. Harness stands in for the registry and records the
 * notices, and FixedFolder answers the folder dialog, so no test waits for a user. A test first
 * prepares config.ini, the registry value or the tick box, then starts the program's loading or
 * calls one choose, save or apply function. Text files are written in GBK while the literals here
 * are UTF-8, so expected bytes pass through utf8ToGbkStrict.
 */
#include "game/game_folder.h"

#include <gtest/gtest.h>

#include "game/mount_state.h"
#include "platform/text/codepage.h"
#include "platform/text/ini.h"
#include "support/game_fixture.h"
#include "support/scripted_notice.h"

namespace korvana {
namespace {

using test::GameFolderFixture;
using test::readBytes;
using test::ScriptedNotice;
using test::TempDir;
using test::writeBytes;

constexpr const char* kNotFound = "未能找到英雄联盟目录，请运行一次游戏后再重试。";
constexpr const char* kInvalid = "路径错误，不能识别！";

// Gives the same answer to each request and keeps the titles it was asked with. An empty string
// plays a dialog the user cancelled.
class FixedFolder : public FolderBrowser {
public:
    explicit FixedFolder(std::string folder) : folder_(std::move(folder)) {}
    std::string chooseFolder(const std::string& title) override {
        titles.push_back(title);
        return folder_;
    }
    std::vector<std::string> titles;

private:
    std::string folder_;
};

// The members build on each other in this order: settings needs dir for its path, and services is
// made from notice and settings. Moving services further up would hand it members that do not
// exist yet.
struct Harness {
    TempDir dir;
    SettingsFile settings{dir / "config.ini"};
    ScriptedNotice notice;
    // nullopt plays a registry without the value.
    std::optional<std::filesystem::path> registryValue;
    int lookups = 0;
    // The lambda captures this and reads registryValue only when called, so a test can set the
    // value after construction. For the same reason a Harness must stay where it was made: in a
    // copy the lambda would still count and look in the first one.
    GameFolderServices services{notice, settings, [this] {
                                    ++lookups;
                                    return registryValue;
                                }};
    WindowState state;

    // value() throws if the text has a character GBK lacks, so a mistyped setup stops the test
    // instead of writing a damaged file.
    void config(const std::string& utf8) { writeBytes(dir / "config.ini", utf8ToGbkStrict(utf8).value()); }
    // Joining before returning means the assertions that follow cannot race with the work
    // applySavedSettings started.
    void start() { applySavedSettings(state, services).join(); }
    std::string configValue(const char* key) { return iniRead(dir / "config.ini", "配置", key); }
};

TEST(GameFolder, NothingSavedAndNoRegistryValue) {
    Harness h;
    h.start();
    EXPECT_EQ(h.state.gameFolderEdit.get(), "");
    EXPECT_EQ(h.notice.texts(), std::vector<std::string>{kNotFound});
    EXPECT_EQ(h.notice.shown()[0].icon, NoticeIcon::Error);
    EXPECT_EQ(h.state.标签1.get(), "1");
    // start() has already looked once and shown the notice, so this call must leave the count at
    // 1.
    detectGameFolder(h.state, h.services);  // at most once per run
    EXPECT_EQ(h.notice.texts().size(), 1u);
}

TEST(GameFolder, SavedFlagsWithEmptyPathLookInTheRegistry) {
    Harness h;
    // Both flags say a path was saved, but the path itself is empty. The flags alone must not
    // count as a saved path, so the registry is asked once.
    h.config("[配置]\r\n游戏路径=\r\n是否保存有路径=1\r\n是否保存路径=1\r\n");
    h.registryValue = "/games/LOL";
    applySavedSettings(h.state, h.services).join();
    EXPECT_EQ(h.lookups, 1);
    EXPECT_EQ(h.state.gameFolderEdit.get(), "/games/LOL");
    EXPECT_EQ(h.state.标签1.get(), "1");
    ASSERT_EQ(h.notice.shown().size(), 1u);
    EXPECT_EQ(h.notice.shown()[0].icon, NoticeIcon::Information);
    EXPECT_TRUE(h.notice.texts()[0].starts_with("系统检测你未保存游戏路径配置，已自行获取。\r\n"));
    EXPECT_FALSE(std::filesystem::exists(h.dir / "config.ini.new"));
    EXPECT_EQ(h.configValue("游戏路径"), "");  // detection saves nothing
}

TEST(GameFolder, SavedPathIsLoadedUnvalidatedWithItsMountState) {
    Harness h;
    GameFolderFixture game;
    // The three outcomes of a mount key: 1 puts the category's entry text into its field, 0 leaves
    // it empty, and a key that is absent, here 大龙皮肤, leaves it empty too.
    writeBytes(game / "into.ini", utf8ToGbkStrict("[挂载]\r\n界面UI=1\r\n载入边框=0\r\n守卫皮肤=1\r\n").value());
    h.config("[配置]\r\n游戏路径=" + game.root().string() + "\r\n是否保存有路径=1\r\n是否保存路径=1\r\n");
    h.start();
    EXPECT_EQ(h.state.gameFolderEdit.get(), game.root().string());
    EXPECT_TRUE(h.state.savePathCheck.ticked());
    EXPECT_EQ(h.lookups, 0);
    EXPECT_TRUE(h.notice.texts().empty());
    EXPECT_EQ(h.state.界面UI.get(), "Korvana\\kvui.zip");
    EXPECT_EQ(h.state.载入边框.get(), "");
    EXPECT_EQ(h.state.守卫皮肤.get(), "Korvana\\swpf.zip");
    EXPECT_EQ(h.state.大龙皮肤.get(), "");

    // A saved folder that does not exist is still shown as it was saved and raises no notice,
    // since loading does not check it.
    Harness gone;
    gone.config("[配置]\r\n游戏路径=/no/such/folder\r\n是否保存有路径=1\r\n是否保存路径=1\r\n");
    gone.start();
    EXPECT_EQ(gone.state.gameFolderEdit.get(), "/no/such/folder");
    EXPECT_TRUE(gone.notice.texts().empty());
}

TEST(GameFolder, MountStateIsNotLoadedWhenThePathIsNotLoaded) {
    Harness h;
    GameFolderFixture game;
    writeBytes(game / "into.ini", "[\xB9\xD2\xD4\xD8]\r\n\xBD\xE7\xC3\xE6UI=1\r\n");  // [挂载] 界面UI=1 in GBK
    h.config("[配置]\r\n游戏路径=" + game.root().string() + "\r\n是否保存有路径=0\r\n是否保存路径=0\r\n");
    // The registry names the very folder the config holds, so the field ends up the same as for a
    // loaded path. The empty 界面UI, despite its 1 in into.ini, shows that only the saved path
    // brings the mount state with it.
    h.registryValue = game.root();
    h.start();
    EXPECT_EQ(h.state.gameFolderEdit.get(), game.root().string());
    EXPECT_FALSE(h.state.savePathCheck.ticked());
    EXPECT_EQ(h.state.界面UI.get(), "");
}

TEST(GameFolder, InvalidChoicesAreRejected) {
    struct Case {
        const char* name;
        bool launcher;
        bool list;
    };
    // Each case creates just one of the two files that mark a game folder, so neither is enough
    // alone.
    for (const Case& c : {Case{"no list", true, false}, Case{"no launcher", false, true}}) {
        Harness h;
        if (c.launcher) writeBytes(h.dir / "LOL/TCLS/Client.exe", "MZ");
        if (c.list) writeBytes(h.dir / "LOL/Game/ClientZips.txt", "");
        // With the box ticked an accepted choice would be written to disk. The missing config.ini
        // below therefore shows that the check comes before the saving.
        h.state.savePathCheck.setTicked(true);
        FixedFolder browser((h.dir / "LOL").string());
        chooseGameFolder(h.state, h.services, browser);
        EXPECT_EQ(browser.titles, std::vector<std::string>{"请选择游戏目录"}) << c.name;
        EXPECT_EQ(h.notice.texts(), std::vector<std::string>{kInvalid}) << c.name;
        EXPECT_EQ(h.state.gameFolderEdit.get(), "") << c.name;
        EXPECT_FALSE(std::filesystem::exists(h.dir / "config.ini")) << c.name;
    }
}

TEST(GameFolder, ACancelledChoiceKeepsTheFolderThereIs) {
    Harness h;
    GameFolderFixture game;
    h.state.gameFolderEdit.set(game.root().string());
    // Ticked for the same reason: a cancelled dialog that went on to save would leave a config.ini
    // behind.
    h.state.savePathCheck.setTicked(true);
    FixedFolder browser("");
    chooseGameFolder(h.state, h.services, browser);
    EXPECT_EQ(browser.titles, std::vector<std::string>{"请选择游戏目录"});
    EXPECT_TRUE(h.notice.texts().empty());
    EXPECT_EQ(h.state.gameFolderEdit.get(), game.root().string());
    EXPECT_FALSE(std::filesystem::exists(h.dir / "config.ini"));
}

TEST(GameFolder, ValidChoiceSavedOrNot) {
    Harness h;
    GameFolderFixture game;
    h.config("[配置]\r\n游戏路径=/old\r\n");
    FixedFolder browser(game.root().string());
    chooseGameFolder(h.state, h.services, browser);  // box not ticked
    EXPECT_TRUE(h.notice.texts().empty());
    EXPECT_EQ(h.state.gameFolderEdit.get(), game.root().string());
    // Without the tick the old path stays in the file, but both flags are written as 0, so the
    // next start does not load it.
    EXPECT_EQ(h.configValue("游戏路径"), "/old");
    EXPECT_EQ(h.configValue("是否保存有路径"), "0");
    EXPECT_EQ(h.configValue("是否保存路径"), "0");

    h.state.savePathCheck.setTicked(true);
    chooseGameFolder(h.state, h.services, browser);
    EXPECT_EQ(h.configValue("游戏路径"), game.root().string());
    EXPECT_EQ(h.configValue("是否保存有路径"), "1");
    EXPECT_EQ(h.configValue("是否保存路径"), "1");
}

TEST(GameFolder, TickingTheSaveBoxWithAnEmptyFieldSavesAnEmptyPath) {
    Harness h;
    h.config("[配置]\r\n游戏路径=/old\r\n");
    h.state.savePathCheck.setTicked(true);
    saveGameFolderSetting(h.state, h.services);
    // Compares the whole file: the path is emptied in place and the two flags follow it in the
    // same section, with no second 游戏路径 line.
    EXPECT_EQ(readBytes(h.dir / "config.ini"),
              utf8ToGbkStrict("[配置]\r\n游戏路径=\r\n是否保存有路径=1\r\n是否保存路径=1\r\n").value());
}

TEST(GameFolder, UnwritableSettingsAreReported) {
    Harness h;
    // The parent folder does not exist, so the write has to fail. services refers to h.settings
    // rather than holding a copy, which is why assigning it here takes effect.
    h.settings = SettingsFile(h.dir / "missing-folder" / "config.ini");
    saveGameFolderSetting(h.state, h.services);
    ASSERT_EQ(h.notice.shown().size(), 1u);
    EXPECT_EQ(h.notice.shown()[0].icon, NoticeIcon::Error);
    EXPECT_TRUE(h.notice.texts()[0].starts_with("保存设置失败："));
}

TEST(GameFolder, UpdateCheckSettingRoundTrip) {
    Harness h;
    GameFolderFixture game;
    h.state.gameFolderEdit.set(game.root().string());
    applyUpdateCheckSetting(h.state, gameOf(h.state));  // missing counts as "1"
    EXPECT_TRUE(h.state.autoUpdateCheck.ticked());
    EXPECT_EQ(h.state.是否检测更新标签.get(), "");
    h.state.autoUpdateCheck.setTicked(false);
    saveUpdateCheckSetting(h.state, gameOf(h.state), h.services);
    EXPECT_EQ(readMountStateKey(gameOf(h.state), "检测更新", "是否"), "0");
    // Plays the next run: it shares only the folder with h.state, so the setting has to come back
    // from the game folder's own file.
    WindowState next;
    next.gameFolderEdit.set(game.root().string());
    applyUpdateCheckSetting(next, gameOf(next));
    EXPECT_FALSE(next.autoUpdateCheck.ticked());
}

}  // namespace
}  // namespace korvana
