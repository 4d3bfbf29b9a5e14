/*
 * Checks which controls each tab shows, hides or leaves alone, and how the game folder field
 * behaves when it is typed into. The first test goes through a table: it forces every listed
 * control into a known state, changes the page and compares the result with the rule for that tab.
 * The others work through clicks and keys, and compare the edit control, the window's state and
 * the files on disk. A typed folder has to be recognised as a game folder before it is used or
 * saved.
 */
#include "app/window/control_table.h"
#include "app/window_fixture.h"

namespace korvana::test {
namespace {

// What each tab does to each control: S show, H hide, U untouched; columns home, beautify,
// tools, settings.
const std::map<std::string, std::string> kExpected = {
    {"categoryTiles", "HSHH"},
    {"quickResetButton", "HHSH"},
    {"queryButton", "HHSH"},
    {"roleNameEdit", "HHSH"},
    {"regionCombo", "HHSH"},
    {"roleNameLabel", "HHSH"},
    {"regionNameLabel", "HHSH"},
    {"queryTitleLabel", "HHSH"},
    {"toolsProgressBar", "HHSH"},
    {"updateHeaderLabel", "HHSH"},
    {"currentVersionCaptionLabel", "HHSH"},
    {"currentVersionLabel", "HHSH"},
    {"latestVersionCaptionLabel", "HHSH"},
    {"latestVersionLabel", "HHSH"},
    {"checkUpdateButton", "HHSH"},
    {"updateSummaryCaptionLabel", "HHSH"},
    {"updateSummaryEdit", "HHSH"},
    {"manualDownloadButton", "HHUH"},
    {"packagePatchButton", "HHUH"},
    {"fullPackageButton", "HHSH"},
    {"deleteInstalledButton", "HHSH"},
    {"restoreEnvironmentButton", "HHSH"},
    {"repairHeaderLabel", "HHSH"},
    {"checkRepairButton", "HHSH"},
    {"gamePathLabel", "HHHS"},
    {"gameFolderEdit", "HHHS"},
    {"savePathCheck", "HHHS"},
    {"setGamePathButton", "HHHS"},
    {"autoUpdateCheck", "HHHS"},
};

constexpr int kTabY[] = {116, 204, 292, 380};  // the middles of the four tabs, x = 80

// Gives the table test a known start. The page change that follows is then the only reason for a
// control to differ.
void setEveryControl(MainWindow& window, bool shown) {
    for (const ControlRow& row : controlTable(window.controls())) {
        // These two are switched through the window's state, as the test of the update buttons
        // does, and the rest directly on the control.
        if (row.name == "manualDownloadButton") shown ? window.state().manualDownloadButton.show() : window.state().manualDownloadButton.hide();
        else if (row.name == "packagePatchButton") shown ? window.state().packagePatchButton.show() : window.state().packagePatchButton.hide();
        else controlOf(row).Visible(shown);
    }
}

TEST_F(MainWindowTest, EachTabShowsHidesOrLeavesEachControlAsItsTableSays) {
    open();
    // Each tab runs twice, from everything hidden and from everything shown. One start would not
    // be enough: after a start with all shown, S and U look the same, and after one with all
    // hidden, H and U do.
    for (int tab = 0; tab < 4; ++tab)
        for (bool before : {false, true}) {
            setEveryControl(*window, before);
            settle();
            window->showPage(static_cast<Tab>(tab));
            settle();
            for (const auto& [name, shown] : visibility()) {
                const auto expected = kExpected.find(name);
                // The tab number is also the column in the rule, so the order of Tab and of the
                // table's letters must agree. A control without an entry counts as untouched.
                const char rule = expected == kExpected.end() ? 'U' : expected->second[static_cast<size_t>(tab)];
                // For manualDownloadButton the rule on tools is U, so it ends as it began; on home
                // the rule is H and it ends hidden either way.
                const bool wanted = rule == 'S' || (rule == 'U' && before);
                EXPECT_EQ(shown, wanted) << name << " after tab " << tab << " with everything "
                                         << (before ? "shown" : "hidden");
            }
        }
}

TEST_F(MainWindowTest, UpdateButtonsStayHiddenAfterLeavingTheToolsPage) {
    open();
    click(80, kTabY[2]);
    window->state().manualDownloadButton.setCaption("立即更新");
    window->state().manualDownloadButton.show();
    window->state().packagePatchButton.show();
    settle();
    EXPECT_TRUE(window->controls().manualDownloadButton.visible());
    EXPECT_EQ(window->controls().manualDownloadButton.Caption(), "立即更新");
    click(80, kTabY[2]);  // the tools tab again changes nothing
    EXPECT_TRUE(window->controls().packagePatchButton.visible());
    EXPECT_EQ(window->controls().packagePatchButton.Caption(), "美化包补丁");
    // Leaving hides both buttons, and coming back must not show them again, while a normal button
    // of the page such as checkUpdateButton returns.
    click(80, kTabY[3]);
    click(80, kTabY[2]);
    EXPECT_FALSE(window->controls().manualDownloadButton.visible());
    EXPECT_FALSE(window->controls().packagePatchButton.visible());
    EXPECT_TRUE(window->controls().checkUpdateButton.visible());
}

TEST_F(MainWindowTest, TheGameFolderEditIsTheFieldItself) {
    open();
    click(80, kTabY[3]);
    Ex_Edit& edit = window->controls().gameFolderEdit;
    EXPECT_EQ(edit.Text(), game.root().string());
    clickControl(edit);
    // The caret goes to the end, so the typed 2 is added after the path.
    key(VK_END);
    host->typeText(window->id(), "2");
    settle();
    EXPECT_EQ(window->state().gameFolderEdit.get(), game.root().string() + "2");
    // The other direction: a value set in the state must reach the control.
    window->state().gameFolderEdit.set("/other");
    settle();
    EXPECT_EQ(edit.Text(), "/other");
}

TEST_F(MainWindowTest, AGameFolderTypedInFullIsReadAsAChosenOne) {
    GameFolderFixture other;
    writeBytes(other / "Skin" / "BackSkin.jpg", solidPicture(argb(255, 0, 200, 0)));
    open();
    const std::string builtIn = window->backgroundBytes();
    click(80, kTabY[3]);
    Ex_Edit& edit = window->controls().gameFolderEdit;
    clickControl(edit);
    key(VK_END);
    // The size is read once and counts bytes, of which UTF-8 text has at least as many as
    // characters, so the field is surely empty at the end. Extra presses find nothing to delete.
    for (size_t n = edit.Text().size(); n > 0; --n) key(VK_BACK);
    // The path arrives one character at a time, so the window sees each unfinished path on the
    // way, including the folder that contains the other game.
    host->typeText(window->id(), other.root().string());
    settle();
    EXPECT_EQ(window->state().gameFolderEdit.get(), other.root().string());
    EXPECT_NE(window->backgroundBytes(), builtIn);  // the other folder's own background
    // A path on its way to being typed is no game folder: nothing is made below it.
    EXPECT_FALSE(std::filesystem::exists(other.temp().path() / "Skin"));
}

// A folder typed into the field is checked as a chosen one is, when the save box is ticked and
// when the field is left with a changed path: a folder that is no game folder is never saved.
TEST_F(MainWindowTest, ATypedFolderIsCheckedBeforeItIsSaved) {
    open();
    click(80, kTabY[3]);
    Ex_Edit& edit = window->controls().gameFolderEdit;
    const auto typeFolder = [&](const std::string& folder) {
        clickControl(edit);
        key(VK_END);
        for (size_t n = edit.Text().size(); n > 0; --n) key(VK_BACK);
        host->typeText(window->id(), folder);
        settle();
    };
    const auto tick = [&] {
        clickControl(window->controls().savePathCheck);
        settle();
    };
    const auto leave = [&] {
        key(VK_TAB);
        settle();
    };
    // The folder really exists, so it is refused for not being a game folder and not for being
    // absent.
    const std::filesystem::path notGame = temp / "just a folder";
    std::filesystem::create_directories(notGame);
    const std::string root = game.root().string(), invalid = "路径错误，不能识别！";
    struct Case {
        const char* name;
        std::string folder;
        std::function<void()> act;
        bool tickedAfter;
        std::vector<std::string> notices;
        std::string saved;  // the folder the settings hold afterwards ("" for none)
    };
    // The cases build on each other in one window. The third saves the game folder, the fourth
    // leaves it as it is, and the fifth loses the tick but must keep the saved folder. Changing
    // their order changes what they expect.
    const Case cases[] = {
        {"ticked with no game folder", notGame.string(), tick, false, {invalid}, ""},
        {"left with no game folder", notGame.string() + "2", leave, false, {invalid}, ""},
        {"ticked with the game folder", root, tick, true, {}, root},
        {"left unchanged", root, leave, true, {}, root},
        {"left with no game folder while ticked", notGame.string(), leave, false, {invalid}, root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Typing the same path again would count as an edit. When the text is already right the
        // field only gets the keyboard, so the fourth case really leaves it unchanged.
        if (edit.Text() != c.folder) typeFolder(c.folder);
        else clickControl(edit);
        const size_t before = noticeTexts().size();
        c.act();
        const std::vector<std::string> texts = noticeTexts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(before), texts.end()), c.notices);
        EXPECT_EQ(window->state().savePathCheck.ticked(), c.tickedAfter);
        // There may be no settings file before the first save, which counts as empty settings.
        const std::string settings = std::filesystem::exists(settingsPath()) ? readBytes(settingsPath()) : "";
        // The second case's path is this one with a 2 added, so a single search finds either of
        // them.
        EXPECT_EQ(settings.find(notGame.string()), std::string::npos) << settings;
        if (!c.saved.empty()) {
            EXPECT_NE(settings.find(c.saved), std::string::npos) << settings;
        }
    }
}

}  // namespace
}  // namespace korvana::test
