/*
 * Exercises the window's commands from the outside: menus, shortcuts, dropped files, caption
 * buttons and notices. The tests send input through the fake host, let pending messages and
 * background jobs finish with settle(), then read notices, the library list, the log and the files
 * on disk. A menu runs its own loop inside the call that opens it, so its clicks are scripted
 * beforehand and played from the host's idle callback. Notices pile up during a test, so many
 * checks compare counts or look at the last one. Library rows count from 1, and selected row 0
 * means none.
 */
#include <algorithm>

#include "app/window_fixture.h"
#include "library/library_index.h"
#include "net/player_query.h"
#include "platform/desktop/process.h"
#include "platform/log/log_file.h"
#include "platform/text/ini.h"
#include "support/zip_builder.h"
#include "toolkit/caption_button.h"

namespace korvana::test {
namespace {

class CommandsTest : public MainWindowTest {
protected:
    // Runs one action per idle moment of a menu's loop, with the newest menu window.
    void script(std::vector<std::function<void(WindowId menu)>> actions) {
        steps = std::move(actions);
        // Returns true after running an action and false once the list is empty.
        host->onIdle = [this] {
            if (steps.empty()) return false;
            // Copied and erased before it runs, so an action may call script() and replace the
            // list without destroying itself midway.
            auto next = steps.front();
            steps.erase(steps.begin());
            next(host->lastWindow());
            return true;
        };
    }
    // The library is the ninth tile, at index 8.
    void openLibraryView() {
        clickControl(window->controls().beautifyTab);
        clickControl(window->controls().categoryTiles[8]);
    }
    // Makes a package with a single entry; its file name is the name the library lists.
    std::filesystem::path zipNamed(const std::string& name) {
        const auto path = temp / "in" / name;
        writeZip(path, {{"ui/a.png", "png"}});
        return path;
    }
    // Delivers one file and waits for the resulting work, so the caller can check the list right
    // away.
    void drop(const std::filesystem::path& file) {
        host->inject(window->id(), WM_DROPFILES, 0, 1, file.string());
        host->processPending();
        settle();
    }
    std::vector<std::function<void(WindowId)>> steps;
};

// Flattens a menu into lines for comparison: a separator becomes "-", a shortcut follows its text
// after a space, and submenu items come right after their parent, indented by two spaces. It goes
// one level deep.
std::vector<std::string> itemTexts(const Ex_PopupMenu& menu) {
    std::vector<std::string> texts;
    for (const MenuItemRecord& item : menu.items()) {
        texts.push_back(item.separator ? "-" : item.text + (item.shortcut.empty() ? "" : " " + item.shortcut));
        if (item.submenu)
            for (const MenuItemRecord& sub : item.submenu->items())
                texts.push_back("  " + sub.text + (sub.shortcut.empty() ? "" : " " + sub.shortcut));
    }
    return texts;
}

TEST_F(CommandsTest, BothMenusHoldTheirItemsInOrder) {
    open();
    // Nothing has been done yet, so the undo item names no operation and the history holds its
    // placeholder.
    EXPECT_EQ(itemTexts(window->titleMenu()),
              (std::vector<std::string>{"撤销 Ctrl+Z", "历史", "  没有还原点", "-", "载入背景", "  提交背景", "-", "关于", "  更新摘要 Ctrl+W", "  帮助 F1", "  作者",
                                        "默认皮肤 Ctrl+S", "导出诊断信息", "-", "退出"}));
    EXPECT_EQ(itemTexts(window->libraryMenu()),
              (std::vector<std::string>{"添加", "-", "刷新", "查看内容", "-", "打开ClientZips.txt", "-", "操作", "  挂载 Ctrl+E",
                                        "  卸载 Ctrl+D", "  添加时间", "  导出压缩包", "-", "添加到美化项",
                                        "  添加到界面UI", "  添加到载入边框", "  添加到守卫皮肤", "  添加到载入背景",
                                        "  添加到技能边框", "  添加到大龙皮肤", "  卸载美化项", "添加美化项图片", "-",
                                        "修复挂接数据", "-", "删除 Del"}));
}

TEST_F(CommandsTest, ARightClickInTheLibraryOpensItsMenuAndAddTakesTheChosenFile) {
    open();
    openLibraryView();
    // What the file chooser will return when the menu command asks for a file.
    files->answer = zipNamed("蓝色界面.zip").string();
    script({[this](WindowId menu) { host->click(menu, 30, 3 + 12); }});  // the first row: 添加
    // The script has to be set before this click, because the menu's loop runs while the click is
    // being handled.
    host->inject(window->id(), WM_RBUTTONDOWN, MK_RBUTTON, packPoint(300, 200));
    host->inject(window->id(), WM_RBUTTONUP, 0, packPoint(300, 200));
    host->processPending();
    settle();
    EXPECT_EQ(files->filters, (std::vector<std::string>{"ZIP|*.zip"}));
    // Checked in the state and in the list control, so a row that never reached the screen would
    // fail.
    EXPECT_EQ(window->state().libraryList.cell(1, kNameColumn), "蓝色界面.zip");
    EXPECT_EQ(window->controls().libraryList.GetItemText(1, kNameColumn), "蓝色界面.zip");
    EXPECT_TRUE(std::filesystem::exists(game / "Date" / "add" / "蓝色界面.zip"));
}

TEST_F(CommandsTest, AFileDroppedOnTheWindowJoinsTheLibraryOnlyInItsView) {
    open();
    // Dropped while the library view is closed, so it must leave the list empty.
    drop(zipNamed("early.zip"));
    EXPECT_EQ(window->state().libraryList.rowCount(), 0);
    openLibraryView();
    drop(zipNamed("dropped.zip"));
    EXPECT_EQ(window->state().libraryList.cell(1, kNameColumn), "dropped.zip");
    drop(temp / "in" / "notes.txt");  // not a package: nothing happens
    EXPECT_EQ(window->state().libraryList.rowCount(), 1);
}

TEST_F(CommandsTest, SeveralFilesDroppedAtOnceAreEachAdded) {
    open();
    openLibraryView();
    const std::vector<std::string> names = {"one.zip", "two.zip", "three.zip"};
    // All three are queued before any is handled, unlike drop(), which finishes one file before
    // the next.
    for (const std::string& name : names) host->inject(window->id(), WM_DROPFILES, 0, 1, zipNamed(name).string());
    host->processPending();
    settle();
    std::vector<std::string> listed;
    for (int row = 1; row <= window->state().libraryList.rowCount(); ++row)
        listed.push_back(window->state().libraryList.cell(row, kNameColumn));
    // The order in which the files are added is not part of the promise, so the names are sorted
    // first.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"one.zip", "three.zip", "two.zip"}));
}

TEST_F(CommandsTest, LibraryShortcutsActOnlyWhileTheLibraryIsOpen) {
    open();
    openLibraryView();
    drop(zipNamed("pack.zip"));
    window->state().libraryList.select(1);
    settle();
    key('E', MK_CONTROL);
    // A mounted package shows as an entry with this prefix in the game's resource list, and
    // unmounting takes it out.
    EXPECT_NE(game.resourceList().find("Korvana\\"), std::string::npos);
    key('D', MK_CONTROL);
    EXPECT_EQ(game.resourceList().find("Korvana\\"), std::string::npos);
    clickControl(window->controls().backButton);
    clickControl(window->controls().homeTab);
    // Selected again, so that the closed view is the one reason left for the shortcut to do
    // nothing.
    window->state().libraryList.select(1);
    key('E', MK_CONTROL);  // the library view is closed
    EXPECT_EQ(game.resourceList().find("Korvana\\"), std::string::npos);
}

TEST_F(CommandsTest, TypingFiltersTheLibraryAndTheSelectedRowIsThePackageShown) {
    open();
    openLibraryView();
    for (const char* name : {"冰霜守卫.zip", "星空载入背景.zip", "我的界面.zip"}) drop(zipNamed(name));
    ASSERT_EQ(window->state().libraryList.rowCount(), 3);
    Ex_ListView& list = window->controls().libraryList;
    Ex_Label& label = window->controls().libraryFilterLabel;
    // Taken while nothing is filtered. It is the place of the first line on the screen, which
    // another package will occupy once the filter is on.
    const RectF firstLine = list.rowRect(1);
    const auto type = [this](const std::string& text) {
        host->typeText(window->id(), text);
        host->processPending();
        settle();
    };
    // Reads the stored mount mark of a package by name: "1" when mounted, "0" when not.
    const auto mountState = [this](const std::string& name) {
        return LibraryIndex(window->state(), gameOf(window->state())).readIndex(kStateSection, name);
    };

    // The view opens with the list ready for typing: pinyin initials, then a typo taken back.
    type("wdx");
    // The initials of 我的界面 are wdjm, so "wd" would match and the x rules it out. The label says so
    // and names the key that clears the filter.
    EXPECT_EQ(list.ShownRowCount(), 0);
    EXPECT_EQ(label.Caption(), "筛选：wdx（没有相符的美化包，Esc 清除）");
    key(VK_BACK);
    EXPECT_EQ(list.ShownRowCount(), 1);
    // Filtering hides rows without renumbering them: the one left is still row 3.
    EXPECT_TRUE(list.IsRowShown(3));
    EXPECT_TRUE(label.visible());
    EXPECT_EQ(label.Caption(), "筛选：wd（Esc 清除）");

    // The first line now shows the third package: a click there selects it, and a mount
    // mounts it, not the first package of the whole list.
    click(static_cast<int>(firstLine.x + 20), static_cast<int>(firstLine.y + firstLine.h / 2));
    EXPECT_EQ(window->state().libraryList.selectedRow(), 3);
    key('E', MK_CONTROL);
    EXPECT_EQ(mountState("我的界面.zip"), "1");
    EXPECT_EQ(mountState("冰霜守卫.zip"), "0");
    // The entry uses the package name written out in pinyin.
    EXPECT_NE(game.resourceList().find("Korvana\\wodejiemian"), std::string::npos) << game.resourceList();

    // Esc shows every row again, the selection on its package.
    key(VK_ESCAPE);
    EXPECT_EQ(list.ShownRowCount(), 3);
    EXPECT_FALSE(label.visible());
    EXPECT_EQ(window->state().libraryList.selectedRow(), 3);

    // A selected package the filter hides is selected no more: a mount has nothing to act on.
    type("bingshuang");
    // Typed in full this time, and it matches the first package by its first two syllables.
    EXPECT_EQ(list.ShownRowCount(), 1);
    EXPECT_TRUE(list.IsRowShown(1));
    // The filter hid row 3, so the selection fell back to none.
    EXPECT_EQ(window->state().libraryList.selectedRow(), 0);
    key('E', MK_CONTROL);
    EXPECT_EQ(mountState("冰霜守卫.zip"), "0");
    EXPECT_EQ(noticeTexts().back(), "未获取到指定挂载项！");

    // Leaving the view and coming back starts unfiltered.
    clickControl(window->controls().backButton);
    EXPECT_FALSE(label.visible());
    clickControl(window->controls().categoryTiles[8]);
    EXPECT_EQ(list.FilterText(), "");
    EXPECT_EQ(list.ShownRowCount(), 3);
}

TEST_F(CommandsTest, WindowShortcutsShowTheTextsAndResetTheBackground) {
    // Written before the window opens, so that it starts with a custom background for Ctrl+S to
    // remove.
    writeBytes(game / "Skin" / "BackSkin.jpg", solidPicture(argb(255, 0, 200, 0)));
    open();
    const std::string custom = window->backgroundBytes();
    key('W', MK_CONTROL);
    key(VK_F1);
    // An assertion, because the lines below index both notices.
    ASSERT_EQ(notice.shown().size(), 2u);
    EXPECT_EQ(notice.shown()[0].title, "历届版本更新：");
    EXPECT_EQ(notice.shown()[1].title, "Korvana");
    EXPECT_TRUE(notice.shown()[1].text.starts_with("可能出现的问题及注意事项："));
    key('S', MK_CONTROL);
    EXPECT_NE(window->backgroundBytes(), custom);
    // The saved picture has to go as well, or the next start would bring it back.
    EXPECT_FALSE(std::filesystem::exists(game / "Skin" / "BackSkin.jpg"));
}

TEST_F(CommandsTest, WithoutNetworkAddressesTheButtonsNameTheMissingSetting) {
    // Only the statistics page is set: the query lacks the help link, the rest the notice page.
    iniWrite(settingsPath(), "网络", "战绩查询", "http://127.0.0.1:1/playerDetail.php?serverName=");
    open();
    clickControl(window->controls().toolsTab);
    // Shown by hand, so that both can be clicked in this test.
    window->state().manualDownloadButton.show();
    window->state().packagePatchButton.show();
    // Region and role name are filled in, so the query has its input and the missing address is
    // what it reports.
    onRegionChosen(window->state(), 1);
    window->state().roleNameEdit.set("someone");
    settle();
    const std::string noNotice = "未设置网络地址：更新公告（config.ini [网络]）";
    const std::pair<Ex_Button*, std::string> cases[] = {
        {&window->controls().checkUpdateButton, noNotice},
        {&window->controls().fullPackageButton, noNotice},
        {&window->controls().manualDownloadButton, noNotice},
        {&window->controls().packagePatchButton, noNotice},
        {&window->controls().queryButton, "未设置网络地址：战绩帮助链接（config.ini [网络]）"},
    };
    for (const auto& [button, text] : cases) {
        // Counted anew for each button, so that one click must add exactly one notice.
        const size_t before = notice.shown().size();
        clickControl(*button);
        settle();
        ASSERT_EQ(notice.shown().size(), before + 1) << button->Caption();
        EXPECT_EQ(notice.shown().back().text, text) << button->Caption();
        EXPECT_EQ(notice.shown().back().icon, NoticeIcon::Error) << button->Caption();
    }
}

TEST_F(CommandsTest, JobsThatAskTheNetworkOrChangeTheFolderAreLoggedWithTheirResult) {
    open();
    clickControl(window->controls().toolsTab);
    clickControl(window->controls().checkUpdateButton);
    // The query's log line below names this region together with the role.
    onRegionChosen(window->state(), 9);
    window->state().roleNameEdit.set("风暴");
    clickControl(window->controls().queryButton);
    clickControl(window->controls().quickResetButton);  // neither asks nor changes anything
    window->runMenuCommand(kRestoreEnvironment);
    settle();
    std::vector<std::string> logged;
    // Each line without its time and duration.
    for (const std::string& line : lastLogLines(operationLog(), 10))
        logged.push_back(line.substr(line.find('\t') + 1, line.rfind('\t') - line.find('\t') - 1));
    // The two network jobs fail for want of an address and are logged all the same, with the
    // reason as their result. The quick reset left no line.
    EXPECT_EQ(logged, (std::vector<std::string>{"check-update\t\t失败：未设置网络地址：更新公告（config.ini [网络]）",
                                                "query\t电信十二 风暴\t失败：未设置网络地址：战绩查询（config.ini [网络]）",
                                                "reset\t\t成功"}));
}

TEST_F(CommandsTest, ExportedDiagnosticsHoldTheLogAndTheStatusReport) {
    open();
    clickControl(window->controls().toolsTab);
    // Fails without an address, but leaves a line in the log for the export to carry.
    clickControl(window->controls().checkUpdateButton);
    settle();
    const size_t before = notice.shown().size();
    window->runMenuCommand(kExportDiagnostics);
    settle();
    ASSERT_EQ(notice.shown().size(), before + 1);
    const std::string told = notice.shown().back().text;
    EXPECT_EQ(notice.shown().back().icon, NoticeIcon::Information) << told;
    ASSERT_TRUE(std::filesystem::is_directory(temp / "Desktop"));
    std::vector<std::filesystem::path> zips;
    for (const auto& entry : std::filesystem::directory_iterator(temp / "Desktop")) zips.push_back(entry.path());
    // An assertion, since the archive is then taken as the first entry of the folder.
    ASSERT_EQ(zips.size(), 1u);
    EXPECT_NE(told.find(zips[0].string()), std::string::npos) << told;
    EXPECT_TRUE(zips[0].filename().string().starts_with("korvana-诊断信息-")) << zips[0];
    // Read back by Python's zipfile: each member's name, a line, and its text.
    const ProcessOutput listing = runAndCapture({"python3", "-c",
                                           "import sys, zipfile\n"
                                           "for info in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                           "    print('==', info.filename)\n"
                                           "    print(zipfile.ZipFile(sys.argv[1]).read(info).decode())",
                                           zips[0].string()});
    ASSERT_EQ(listing.exitStatus, 0);
    const std::string& text = listing.standardOutput;
    // The line break after the name matters: without it "korvana.log" would also match the heading
    // of "korvana.log.1".
    const auto at = [&](const char* member) { return text.find(std::string("== ") + member + "\n"); };
    ASSERT_NE(at("version.txt"), std::string::npos) << text;
    ASSERT_NE(at("korvana.log"), std::string::npos) << text;
    ASSERT_NE(at("status.txt"), std::string::npos) << text;
    EXPECT_EQ(at("korvana.log.1"), std::string::npos);  // no rotation yet: no older copy
    // Cut from one heading to the next, which relies on the order log, status, check inside the
    // archive.
    const std::string log = text.substr(at("korvana.log"), at("status.txt") - at("korvana.log"));
    EXPECT_NE(log.find("\tcheck-update\t"), std::string::npos) << log;
    ASSERT_NE(at("check.txt"), std::string::npos) << text;
    const std::string status = text.substr(at("status.txt"), at("check.txt") - at("status.txt"));
    EXPECT_NE(status.find("$ korvana status\n"), std::string::npos) << status;
    EXPECT_NE(status.find(game.root().string()), std::string::npos) << status;  // run on the window's folder
    EXPECT_NE(status.find("（退出码 0）"), std::string::npos) << status;
    EXPECT_NE(text.substr(at("check.txt")).find("$ korvana check\n"), std::string::npos) << text;
}

TEST_F(CommandsTest, TheWindowTakesTheKeyboardBackAfterADialog) {
    open();
    openLibraryView();
    files->answer = zipNamed("a.zip").string();
    // The dialog's own window has the keyboard while it is up.
    WindowSetup other;
    // Any second window will do; raising it takes the keyboard away from the main one.
    other.rect = {0, 0, 10, 10};
    const WindowId dialog = host->createWindow(other);
    host->raise(dialog);
    // Makes sure the keyboard really moved, or the last check would pass without proving anything.
    ASSERT_NE(host->activeWindow(), window->id());
    window->runMenuCommand(kAddPackage);
    settle();
    EXPECT_EQ(host->activeWindow(), window->id());
}

TEST_F(CommandsTest, TheContactButtonShowsTheContactSettings) {
    ASSERT_TRUE(iniWrite(settingsPath(), "联系", "QQ", "12345"));
    ASSERT_TRUE(iniWrite(settingsPath(), "联系", "邮箱", "me@example.org"));
    open();
    // The contact button is found by its code, not by its place in the caption.
    for (Ex_CaptionButton* button : window->controls().mainWindow.captionButtons())
        if (button->Code() == 128) clickControl(*button);
    EXPECT_EQ(noticeTexts(), (std::vector<std::string>{"遇到BUG或者影响使用的问题，都可以联系我\r\n联系方式：\r\n"
                                                       "QQ ：12345\r\n邮箱：me@example.org\r\n"}));
    EXPECT_EQ(notice.shown()[0].icon, NoticeIcon::Information);
}

TEST_F(CommandsTest, TheMenuButtonPopsUpTheTitleMenu) {
    open();
    int menus = 0;
    script({[&](WindowId menu) {
        // Counts the windows that came up besides the main one. Escape then closes the menu, which
        // lets onCaptionCommand return.
        menus += menu != window->id();
        host->key(menu, VK_ESCAPE);
    }});
    window->onCaptionCommand(32, packPoint(700, 10));
    EXPECT_EQ(menus, 1);
    // Escape went to the menu and must not have closed the main window.
    EXPECT_TRUE(host->isWindow(window->id()));
}

TEST_F(CommandsTest, TheTitleMenuNamesTheLastOperationAndItsUndoTakesItBack) {
    open();
    openLibraryView();
    drop(zipNamed("蓝色界面.zip"));
    ASSERT_EQ(window->state().libraryList.cell(1, kNameColumn), "蓝色界面.zip");
    std::vector<std::string> shown;
    script({[&](WindowId menu) {
        // Read while the menu is open, when its first item and history name the latest operation.
        shown = itemTexts(window->titleMenu());
        host->click(menu, 30, 3 + 12);  // the first row: the undo
    }});
    window->onCaptionCommand(32, packPoint(700, 10));
    settle();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "撤销：添加 蓝色界面.zip Ctrl+Z");
    EXPECT_EQ(shown[1], "历史");
    // The history line has something in front of the operation, so its end alone is compared.
    EXPECT_TRUE(shown[2].ends_with("  添加 蓝色界面.zip")) << shown[2];
    // Undoing an addition removes the row and also the copy in the game folder.
    EXPECT_EQ(window->state().libraryList.rowCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(game / "Date/add/蓝色界面.zip"));
    EXPECT_EQ(noticeTexts().back(), "已撤销 添加 蓝色界面.zip");
    // Ctrl+Z undoes the undo.
    key('Z', MK_CONTROL);
    settle();
    // The undo counts as an operation too, so undoing it brings the package back, and the notice
    // names both layers.
    EXPECT_EQ(window->state().libraryList.cell(1, kNameColumn), "蓝色界面.zip");
    EXPECT_EQ(noticeTexts().back(), "已撤销 撤销 添加 蓝色界面.zip");
}

TEST_F(CommandsTest, TheBackgroundChooserTakesAPictureAndKeepsItForTheNextStart) {
    open();
    const std::string builtIn = window->backgroundBytes();
    struct Case {
        const char* name;
        std::string bytes;
        bool blockSkin;  // "\Skin" is a file, so the copy cannot be made
        bool changes;
        const char* said;
    };
    const std::string green = solidPicture(argb(255, 0, 200, 0));
    // Three outcomes: a file that is no picture changes nothing, a good one is used and saved, and
    // one that cannot be saved is still used for now with a notice saying so. The last case breaks
    // the Skin folder for good, so it has to stay last.
    for (const Case& c : {Case{"bad.jpg", "not a picture", false, false, "无法读取图片：bad.jpg"},
                          Case{"green.png", green, false, true, nullptr},
                          Case{"kept.png", solidPicture(argb(255, 9, 9, 9)), true, true, "背景已更换，但无法保存"}}) {
        if (c.blockSkin) {
            std::filesystem::remove_all(game / "Skin");
            writeBytes(game / "Skin", "file");
        }
        // The background at this point comes from the previous case, which is why it is read anew
        // in each round.
        const std::string before = window->backgroundBytes();
        writeBytes(temp / c.name, c.bytes);
        files->answer = (temp / c.name).string();
        const size_t shown = notice.shown().size();
        window->onCaptionCommand(64);
        settle();
        // Compared with the chosen file's bytes as they are: the picture is kept as given, not
        // encoded again.
        EXPECT_EQ(window->backgroundBytes(), c.changes ? c.bytes : before) << c.name;
        if (c.said) {
            ASSERT_EQ(notice.shown().size(), shown + 1) << c.name;
            EXPECT_TRUE(notice.shown().back().text.starts_with(c.said)) << notice.shown().back().text;
        } else {
            EXPECT_EQ(notice.shown().size(), shown) << c.name;
            EXPECT_EQ(readBytes(game / "Skin" / "BackSkin.jpg"), c.bytes);
        }
    }
    EXPECT_EQ(files->filters.back(), "BMP,JPG,PNG,GIF|*.bmp;*.jpg;*.png;*.gif");
    EXPECT_NE(builtIn, green);
    // It opens among the game's champion pictures, found in any letter case, when they are there.
    EXPECT_EQ(files->startFolders.back(), std::filesystem::path());
    std::filesystem::create_directories(game / "AIR" / "assets" / "Images" / "champions");
    // An empty answer is a cancelled chooser; the folder it opened in is recorded all the same.
    files->answer.clear();
    window->onCaptionCommand(64);
    settle();
    EXPECT_EQ(files->startFolders.back(), game / "AIR" / "assets" / "Images" / "champions");
}

TEST_F(CommandsTest, LaunchingStartsTheLauncherAndMinimisesOnlyWhenItStarted) {
    struct Case {
        bool launcherThere;
        StartOutcome answer;
        const char* said;  // nullptr: started
    };
    // The case without a launcher comes last because the file it removes is not put back.
    for (const Case& c : {Case{true, {true, {}}, nullptr},
                          Case{true, {false, "没有找到 wine：PATH 中没有 wine 程序。"}, "启动游戏失败：没有找到 wine"},
                          Case{true, {false, "wine 无法运行 Client.exe：it looks like wine32 is missing"},
                               "启动游戏失败：wine 无法运行 Client.exe：it looks like wine32 is missing"},
                          Case{false, {true, {}}, "启动游戏失败：找不到 "}}) {
        if (!c.launcherThere) std::filesystem::remove(game / "TCLS" / "Client.exe");
        startAnswer = c.answer;
        open();
        const size_t before = notice.shown().size();
        clickControl(window->controls().launchGameButton);
        window->waitForBackgroundWork();
        // Minimised exactly when no failure is expected; after a failure the window stays up with
        // its notice.
        EXPECT_EQ(host->isMinimized(window->id()), c.said == nullptr);
        if (c.said) {
            ASSERT_EQ(notice.shown().size(), before + 1);
            // Compared from the start only, since in the last case a path follows the text.
            EXPECT_TRUE(notice.shown().back().text.starts_with(c.said)) << notice.shown().back().text;
            EXPECT_EQ(notice.shown().back().icon, NoticeIcon::Error);
        }
        if (c.launcherThere) {
            EXPECT_EQ(started.back(), game / "TCLS" / "Client.exe");
        }
        // Each case opens a window of its own, so a minimised one does not carry over to the next.
        window.reset();
    }
}

TEST_F(CommandsTest, TitleMenuTextsShowUnderTheirTitles) {
    // Set before the window opens; the author and submission texts below must contain these two
    // values.
    ASSERT_TRUE(iniWrite(settingsPath(), "联系", "作者", "某人"));
    ASSERT_TRUE(iniWrite(settingsPath(), "联系", "投稿邮箱", "bg@example.org"));
    open();
    struct Case {
        int command;
        const char* title;
        const char* textPart;
    };
    for (const Case& c : {Case{kSubmitBackgroundNote, "关于：提交我的载入背景", "bg@example.org"},
                          Case{kUpdateSummary, "历届版本更新：", "更新摘要："},
                          Case{kHelp, "Korvana", "可能出现的问题及注意事项："},
                          Case{kAuthor, "Korvana", "By：某人"}}) {
        window->runMenuCommand(c.command);
        settle();
        // Guards the back() calls below, which need at least one notice.
        ASSERT_FALSE(notice.shown().empty());
        EXPECT_EQ(notice.shown().back().title, c.title);
        EXPECT_NE(notice.shown().back().text.find(c.textPart), std::string::npos) << notice.shown().back().text;
    }
}

TEST_F(CommandsTest, TheExitCommandClosesTheWindow) {
    open();
    window->runMenuCommand(kExit);
    // The command may only post its close request, so the messages are handled before the window
    // is looked for.
    host->processPending();
    EXPECT_FALSE(host->isWindow(window->id()));
}

// Opening something on the desktop ends in a notice whenever the opener cannot run, and an
// export always says where it wrote.
TEST_F(CommandsTest, CommandsThatOpenSomethingSayWhatHappenedOrWhyNot) {
    static constexpr const char* kNoOpener = "找不到 xdg-open（请安装 xdg-utils）";
    bool openerMissing = false;
    // Holds the flag by reference, so the cases below can take the opener away and give it back
    // within one window.
    openerProblem = [&openerMissing] { return openerMissing ? std::optional<std::string>(kNoOpener) : std::nullopt; };
    open();
    openLibraryView();
    drop(zipNamed("pack.zip"));
    const std::string list = (game / "Game" / "ClientZips.txt").string();
    struct Case {
        const char* name;
        int command;
        bool openerMissing, selected;
        // A function rather than a fixed list, because the expected texts contain the export
        // folder, and that differs from round to round.
        std::function<std::vector<std::string>(const std::filesystem::path& exports)> notices;
        size_t opened;
    };
    const Case cases[] = {
        {"the list, no opener", kOpenResourceList, true, false,
         [&](const auto&) { return std::vector<std::string>{"无法打开“" + list + "”：" + kNoOpener}; }, 0},
        {"the list", kOpenResourceList, false, false, [](const auto&) { return std::vector<std::string>{}; }, 1},
        {"export", kExportPackage, false, true,
         [](const auto& exports) { return std::vector<std::string>{"美化包已导出到：\r\n" + (exports / "pack.zip").string()}; }, 1},
        {"export, no opener", kExportPackage, true, true,
         [](const auto& exports) {
             return std::vector<std::string>{"美化包已导出到：\r\n" + (exports / "pack.zip").string() + "\r\n\r\n无法打开“" +
                                             exports.string() + "”：" + kNoOpener};
         }, 0},
        {"export, nothing selected", kExportPackage, false, false,
         [](const auto& exports) { return std::vector<std::string>{"没有选中美化包，没有导出；导出文件夹是：\r\n" + exports.string()}; }, 1},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openerMissing = c.openerMissing;
        // A new desktop folder each round, Desktop1, Desktop2 and so on; otherwise a pack.zip
        // exported earlier would satisfy the check for a later case.
        desktop->desktop = temp / ("Desktop" + std::to_string(++round));
        window->state().libraryList.select(c.selected ? 1 : 0);
        settle();
        const size_t noticesBefore = noticeTexts().size(), openedBefore = desktop->opened.size();
        window->runMenuCommand(c.command);
        settle();
        const std::vector<std::string> texts = noticeTexts();
        const std::filesystem::path exports = desktop->desktop / "导出数据";
        // Compares everything said since the command, so a surplus notice fails as well as a
        // missing one.
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(noticesBefore), texts.end()), c.notices(exports));
        EXPECT_EQ(desktop->opened.size() - openedBefore, c.opened);
        // The package is written even when the opener is missing; without a selection there must
        // be none.
        EXPECT_EQ(std::filesystem::exists(exports / "pack.zip"), c.command == kExportPackage && c.selected);
    }
}

TEST_F(CommandsTest, TheDropHintShowsOnlyOverAnEmptyLibrary) {
    open();
    const Ex_Label& hint = window->controls().dropHintLabel;
    // The library is empty here too, but its view is not open yet.
    EXPECT_FALSE(hint.visible());
    openLibraryView();
    EXPECT_TRUE(hint.visible());
    drop(zipNamed("pack.zip"));
    EXPECT_FALSE(hint.visible());
    clickControl(window->controls().backButton);
    EXPECT_FALSE(hint.visible());
    openLibraryView();  // the list is filled again on opening
    EXPECT_FALSE(hint.visible());
}

TEST_F(CommandsTest, OpeningTheResourceListWithoutAGameFolderSaysSo) {
    // Opens the window without a game folder.
    open(false);
    const size_t before = noticeTexts().size();
    window->runMenuCommand(kOpenResourceList);
    settle();
    ASSERT_EQ(noticeTexts().size(), before + 1);
    EXPECT_EQ(noticeTexts().back(), "请先设置游戏路径！");
    // With no folder there is no list to show, so nothing may have been handed to the desktop.
    EXPECT_TRUE(desktop->opened.empty());
}

}  // namespace
}  // namespace korvana::test
