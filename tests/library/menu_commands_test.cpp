// Export, repair, the resource list and the texts of the title-bar menu.
#include <gtest/gtest.h>

#include "library/adding.h"
#include "library/library_index.h"
#include "library/menu_commands.h"
#include "library_fixture.h"
#include "support/zip_builder.h"

namespace korvana {
namespace {

using test::LibraryFixture;
using test::readBytes;
using test::writeBytes;
using test::zipHolding;

TEST(Export, CopiesToTheDesktopFolderAndOpensIt) {
    LibraryFixture f;
    ASSERT_TRUE(f.add("蓝色界面.zip", "one"));
    f.select("蓝色界面.zip");
    exportPackage(f.state, gameOf(f.state), f.services);
    const auto folder = f.game.temp() / "Desktop" / "导出数据";
    EXPECT_EQ(readBytes(folder / "蓝色界面.zip"), zipHolding("one"));
    // The stored package is changed behind the library's back, so the second export shows that a
    // file already in the export folder is overwritten.
    writeBytes(f.path("Date/add/蓝色界面.zip"), "two");
    exportPackage(f.state, gameOf(f.state), f.services);
    EXPECT_EQ(readBytes(folder / "蓝色界面.zip"), "two");
    // Row 0 means no selection. The command still opens the folder and shows no notice, which is
    // why three openings are expected below.
    f.state.libraryList.select(0);
    exportPackage(f.state, gameOf(f.state), f.services);
    EXPECT_EQ(f.desktop.opened, (std::vector<std::filesystem::path>{folder, folder, folder}));
    EXPECT_TRUE(f.notice.shown().empty());
}

TEST(Export, AFailedCopyIsReportedAndOpensNothing) {
    LibraryFixture f;
    ASSERT_TRUE(f.add("gone.zip"));
    f.select("gone.zip");
    // Only the file goes; the row and its index entry stay, so the export gets as far as the copy
    // and fails there.
    std::filesystem::remove(f.path("Date/add/gone.zip"));
    exportPackage(f.state, gameOf(f.state), f.services);
    ASSERT_EQ(f.notice.shown().size(), 1u);
    EXPECT_TRUE(f.notice.shown()[0].text.starts_with("导出失败：")) << f.notice.shown()[0].text;
    EXPECT_EQ(f.notice.shown()[0].icon, NoticeIcon::Error);
    EXPECT_TRUE(f.desktop.opened.empty());
}

TEST(Repair, DropsTheIndexButKeepsThePackages) {
    LibraryFixture f;
    ASSERT_TRUE(f.add("a.zip", "old"));
    // The repair deletes add.ini and empties the list in the window, but leaves the package files
    // in Date/add.
    repairLibraryIndex(f.state, gameOf(f.state), f.notice);
    ASSERT_EQ(f.notice.shown().size(), 1u);
    EXPECT_EQ(f.notice.shown()[0].text, "修复完成，若仍出现错误，可使用修复环境功能以恢复。");
    EXPECT_EQ(f.notice.shown()[0].title, "此命令重启软件后生效");
    EXPECT_EQ(f.notice.shown()[0].icon, NoticeIcon::Information);
    EXPECT_EQ(f.indexText(), "<missing>");
    EXPECT_EQ(f.state.libraryList.rowCount(), 0);
    EXPECT_EQ(readBytes(f.path("Date/add/a.zip")), zipHolding("old"));
    // The duplicate check reads only the index: the same package can come back.
    ASSERT_TRUE(f.add("a.zip", "new"));
    // The leftover a.zip had no index entry, so it was overwritten by the new bytes, and add()
    // returned true because a row was added.
    EXPECT_EQ(readBytes(f.path("Date/add/a.zip")), zipHolding("new"));
}

TEST(ResourceListCommand, OpensTheGamesList) {
    LibraryFixture f;
    openResourceList(gameOf(f.state), f.desktop);
    ASSERT_EQ(f.desktop.opened.size(), 1u);
    // Compares contents, not paths: whatever was opened must hold the same bytes as the game's
    // resource list.
    EXPECT_EQ(readBytes(f.desktop.opened[0]), f.game.resourceList());
}

TEST(TextCommands, ShowTheirTexts) {
    LibraryFixture f;
    // The address and the author's name come from the settings, so both must be written before the
    // notes are shown.
    ASSERT_TRUE(f.settings.write("联系", "投稿邮箱", "bg@example.org"));
    ASSERT_TRUE(f.settings.write("联系", "作者", "某人"));
    showSubmitBackgroundNote(f.notice, f.settings);
    showUpdateSummary(f.notice);
    showHelp(f.notice);
    showAuthor(f.notice, f.settings);
    const auto shown = f.notice.shown();
    // Stops the test here if a notice is lacking, since the checks below index shown[0] to
    // shown[3] in the order of the four calls.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].title, "关于：提交我的载入背景");
    EXPECT_EQ(shown[0].text,
              "发送你的图片到:\r\n\r\n          bg@example.org \r\n\r\n注：1.请在[简易挂载]中挂载-添加到美化项-添加到载入背景后\r\n"
              "    再前往载入背景功能出挂载。\r\n    2.图片需满足全屏游戏背景尺寸。");
    EXPECT_EQ(shown[1].title, "历届版本更新：");
    // Only the two ends of the long texts are pinned, so the middle can change without breaking
    // this test.
    EXPECT_TRUE(shown[1].text.starts_with("更新摘要：\r\n1、简易挂接功能支持中文名。\r\n")) << shown[1].text;
    EXPECT_TRUE(shown[1].text.ends_with("\r\n2015/1/18 13:12更新\r\n\r\n---------\r\n历届版本更新记录已删除。\r\n"
                                        "本软件会持续更新，至于到什么程度-没时间就不管了。"));
    EXPECT_EQ(shown[2].title, "Korvana");
    EXPECT_TRUE(shown[2].text.starts_with("可能出现的问题及注意事项：\r\n1、软件采用挂载方式美化游戏"));
    EXPECT_TRUE(shown[2].text.ends_with("\r\n-2.错误操作导致数据紊乱，请右键以选择<修复挂载数据>功能。"));
    EXPECT_EQ(shown[3].title, "Korvana");
    EXPECT_EQ(shown[3].text, "By：某人");
    for (const auto& notice : shown) EXPECT_EQ(notice.icon, NoticeIcon::Information);
}

}  // namespace
}  // namespace korvana
