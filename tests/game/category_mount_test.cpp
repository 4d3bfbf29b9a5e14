/*
 * Mounts packages through a MountFixture and checks the traces a mount leaves: the file copied
 * into Game\Korvana, the resource list, the category's key in into.ini, its entry field in the
 * state and the notices shown. A successful mount copies the package to the category's fixed file
 * name, lists it and sets the key to 1; a restore item unlists it and sets the key to 0. The
 * failure tests block one step, for instance with a read-only folder or a directory where a file
 * belongs, and then check that list, key and field still agree.
 */
#include "game/category_mount.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/fs/positioned_file.h"
#include "mount_fixture.h"
#include "read_only_folder.h"

namespace korvana::test {
namespace {

// The entry is the text written both to the resource list and to the entry field, while the key is
// the one in into.ini. For 界面美化 that key is 界面UI, not the category's name.
struct ListCase {
    const char* category;
    const char* item;
    const char* mountedFile;
    const char* entry;
    const char* key;
};

// The row order here is not the order of the resource list, which is kvui, zrbk, dlpf, jnbk, bg,
// swpf.
const ListCase kListCases[] = {
    {"界面美化", "安装萌系界面UI", "kvui.zip", "Korvana\\kvui.zip", "界面UI"},
    {"载入边框", "白银变王者", "zrbk.zip", "Korvana\\zrbk.zip", "载入边框"},
    {"守卫皮肤", "眼皮肤雪人守卫", "swpf.zip", "Korvana\\swpf.zip", "守卫皮肤"},
    {"载入背景", "载入佐助", "bg.zip", "Korvana\\bg.zip", "载入背景"},
    {"技能边框", "红色技能框", "jnbk.zip", "Korvana\\jnbk.zip", "技能边框"},
    {"大龙皮肤", "基尔加丹", "dlpf.zip", "Korvana\\dlpf.zip", "大龙皮肤"},
};

TEST(CategoryMount, MountsEveryListCategory) {
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(c.category);
        // A new fixture for each row keeps one category's entry out of the next one's expected
        // list.
        MountFixture f;
        // The item name goes into the package's content, so the check below proves that the right
        // package was copied under the fixed file name.
        f.writePackage(c.category, c.item, std::string("package of ") + c.item);
        f.mount(c.category, c.item);
        EXPECT_EQ(readBytes(f.game / "Game" / "Korvana" / c.mountedFile), std::string("package of ") + c.item);
        // The list ends with a line break unless the last category of the fixed order is listed.
        const std::string end = std::string(c.key) == "守卫皮肤" ? "" : "\r\n";
        EXPECT_EQ(f.list(), std::string("Aatrox.zip\r\nYasuo.zip\r\n") + c.entry + end);
        EXPECT_EQ(f.intoIni(c.key), "1");
        EXPECT_EQ(entryField(f.state, categoryNamed(c.category))->get(), c.entry);
        EXPECT_EQ(f.texts(), std::vector<std::string>{"挂载完成"});
        // The package was there, so nothing may be downloaded.
        EXPECT_TRUE(f.downloads.requests.empty());
    }
}

TEST(CategoryMount, EveryMountedCategoryStaysListedInTheFixedOrder) {
    MountFixture f;
    // Mounted in the reverse of the fixed order, each keeps the ones before listed.
    for (auto it = std::rbegin(kListCases); it != std::rend(kListCases); ++it) {
        f.writePackage(it->category, it->item, "pkg");
        f.mount(it->category, it->item);
    }
    // Entries that belong to no category stay in front. The text ends without a line break because
    // swpf.zip, the last of the fixed order, is listed.
    EXPECT_EQ(f.list(),
              "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\kvui.zip\r\nKorvana\\zrbk.zip\r\nKorvana\\dlpf.zip\r\n"
              "Korvana\\jnbk.zip\r\nKorvana\\bg.zip\r\nKorvana\\swpf.zip");
}

TEST(CategoryMount, InterfaceThenLoadingBorderEndsWithBothInFixedOrder) {
    MountFixture f;
    f.writePackage("载入边框", "白银变王者", "zrbk");
    f.writePackage("界面美化", "安装萌系界面UI", "kvui");
    // The border is mounted first, yet the interface entry must come out ahead of it: position
    // depends on the category, not on when it was mounted.
    f.mount("载入边框", "白银变王者");
    f.mount("界面美化", "安装萌系界面UI");
    EXPECT_EQ(f.list(), "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\kvui.zip\r\nKorvana\\zrbk.zip\r\n");
}

TEST(CategoryMount, MountingTwiceListsOnceAndTakesTheNewPackage) {
    // The old entry stands between two foreign ones and the text has no final line break. Mounting
    // must move the entry behind Yasuo.zip instead of adding a second one.
    MountFixture f("Aatrox.zip\r\nKorvana\\bg.zip\r\nYasuo.zip");
    f.writePackage("载入背景", "载入佐助", "first");
    f.writePackage("载入背景", "载入冰龙", "second");
    f.mount("载入背景", "载入佐助");
    f.mount("载入背景", "载入冰龙");
    EXPECT_EQ(f.list(), "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\bg.zip\r\n");
    // Both items share one mounted file name, so the later package replaces the earlier.
    EXPECT_EQ(readBytes(f.game / "Game" / "Korvana" / "bg.zip"), "second");
}

TEST(CategoryMount, RestoreItemWithoutPackageUnlistsTheCategory) {
    MountFixture f;
    f.writePackage("载入边框", "白银变王者", "zrbk");
    f.writePackage("界面美化", "安装萌系界面UI", "kvui");
    f.mount("界面美化", "安装萌系界面UI");
    f.mount("载入边框", "白银变王者");
    // No package was written for this restore item. It must still succeed without a download
    // question, since unlisting needs no file.
    f.mount("载入边框", "还原默认载入边框");
    EXPECT_EQ(f.list(), "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\kvui.zip\r\n");
    EXPECT_EQ(f.intoIni("载入边框"), "0");
    // Restoring one category must leave the keys of the others alone.
    EXPECT_EQ(f.intoIni("界面UI"), "1");
    EXPECT_EQ(f.state.载入边框.get(), "");
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"挂载完成", "挂载完成", "挂载完成"}));
    // The mounted file stays until something else deletes or replaces it.
    EXPECT_EQ(readBytes(f.game / "Game" / "Korvana" / "zrbk.zip"), "zrbk");
}

TEST(CategoryMount, RestoreItemWithPackageIsMountedThenTakenBack) {
    MountFixture f;
    f.writePackage("技能边框", "默认技能框", "default frames");
    f.mount("技能边框", "默认技能框");
    // One notice comes from mounting the package and one from taking it back. The copied file
    // remains, but it is no longer listed.
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"挂载完成", "挂载完成"}));
    EXPECT_EQ(readBytes(f.game / "Game" / "Korvana" / "jnbk.zip"), "default frames");
    EXPECT_EQ(f.list(), "Aatrox.zip\r\nYasuo.zip\r\n");
    EXPECT_EQ(f.intoIni("技能边框"), "0");
    EXPECT_EQ(f.state.技能边框.get(), "");
}

TEST(CategoryMount, NoSelectionAsksToChooseAndChangesNothing) {
    MountFixture f;
    // Sets only the category, without choosing an item, so its list stays at no selection.
    f.state.currentCategory.set("载入背景");
    f.mount();
    ASSERT_EQ(f.notice.shown().size(), 1u);
    EXPECT_EQ(f.notice.shown()[0].text, "请选择一个美化方案！");
    EXPECT_EQ(f.notice.shown()[0].icon, NoticeIcon::Warning);
    EXPECT_EQ(f.list(), "Aatrox.zip\r\nYasuo.zip\r\n");
    // The file is not even created, so the missing selection has to be noticed before any state is
    // written.
    EXPECT_FALSE(std::filesystem::exists(f.game / "into.ini"));
    EXPECT_TRUE(f.downloads.requests.empty());
}

TEST(CategoryMount, MissingPackageAsksAndRequestsTheDownloadKey) {
    struct Case {
        const char* category;
        const char* item;
        const char* key;
    };
    const Case cases[] = {
        {"技能边框", "红色技能框", "技能边框"},
        {"载入背景", "载入佐助", "载入佐助"},
        {"大厅修改", "S3客户端界面", "S3客户端界面"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        MountFixture f;
        // The answer has to be in place before the mount, because the question is asked and
        // answered inside that call.
        f.notice.answer(kResultYes);
        f.mount(c.category, c.item);
        ASSERT_EQ(f.notice.shown().size(), 1u);
        // The text ends with a space, and the comparison is exact.
        EXPECT_EQ(f.notice.shown()[0].text, "文件不存在，程序将要下载该资源确定继续吗？ ");
        EXPECT_EQ(f.notice.shown()[0].buttons, NoticeButtons::YesNo);
        ASSERT_EQ(f.downloads.requests.size(), 1u);
        // Both markers carry the download key, which for 红色技能框 is its category 技能边框 and for 载入佐助
        // the item itself.
        EXPECT_EQ(f.downloads.requests[0].marker1, c.key);
        EXPECT_EQ(f.downloads.requests[0].marker2, c.key);
        // Agreeing only requests the download; this call lists nothing yet.
        EXPECT_EQ(f.list(), "Aatrox.zip\r\nYasuo.zip\r\n");
    }
}

TEST(CategoryMount, DeclinedOrClosedDownloadQuestionDoesNothing) {
    // Closing the question counts as declining it.
    for (int answer : {kResultNo, kResultCancel}) {
        MountFixture f;
        f.notice.answer(answer);
        f.mount("载入背景", "载入佐助");
        EXPECT_EQ(f.notice.shown().size(), 1u);
        EXPECT_TRUE(f.downloads.requests.empty());
        // Both marker fields must keep their earlier texts, so that a refused question leaves no
        // half-made request behind.
        EXPECT_EQ(f.state.下载1.get(), "下载1");
        EXPECT_EQ(f.state.下载2.get(), "下载2");
    }
}

TEST(CategoryMount, PresentPackageRemovesTheFinishedDownload) {
    MountFixture f;
    // Nobody holds this file open, which is what sets it apart from the running download in the
    // next test.
    writeBytes(f.game / "资源下载.tmp", "leftover");
    f.writePackage("大龙皮肤", "基尔加丹", "pkg");
    f.mount("大龙皮肤", "基尔加丹");
    EXPECT_FALSE(std::filesystem::exists(f.game / "资源下载.tmp"));
}

TEST(CategoryMount, PresentPackageKeepsADownloadThatIsStillRunning) {
    MountFixture f;
    // The handle must stay in scope until after the mount; once released, the file would look like
    // a finished download and be removed.
    std::string error;
    // A running download holds its file for as long as it writes it.
    const auto download = PositionedFile::create(FilePath(f.game / "资源下载.tmp"), 8, &error);
    ASSERT_TRUE(download) << error;
    ASSERT_TRUE(download->writeAt(0, "partial!"));
    f.writePackage("大龙皮肤", "基尔加丹", "pkg");
    f.mount("大龙皮肤", "基尔加丹");
    EXPECT_EQ(readBytes(f.game / "资源下载.tmp"), "partial!");
    EXPECT_EQ(f.texts(), std::vector<std::string>{"挂载完成"});
}

TEST(CategoryMount, LibraryCategoryOnlyMakesTheMountedFolder) {
    MountFixture f;
    f.state.currentCategory.set("英雄皮肤");
    f.mount();
    // This category has no fixed list to choose from, so the mount neither asks for a selection
    // nor shows a notice.
    EXPECT_TRUE(std::filesystem::is_directory(f.game / "Game" / "Korvana"));
    EXPECT_TRUE(f.texts().empty());
    EXPECT_EQ(f.list(), "Aatrox.zip\r\nYasuo.zip\r\n");
}

TEST(CategoryMount, NoGameFolderOnlyWarns) {
    MountFixture f;
    // Package and selection are both valid, so the empty game folder alone has to stop the mount.
    f.writePackage("载入背景", "载入佐助", "pkg");
    f.select("载入背景", "载入佐助");
    f.state.gameFolderEdit.set("");
    f.mount();
    ASSERT_EQ(f.notice.shown().size(), 1u);
    EXPECT_EQ(f.notice.shown()[0].text, kNoGameFolderText);
    EXPECT_EQ(f.notice.shown()[0].icon, NoticeIcon::Warning);
    EXPECT_EQ(f.state.载入背景.get(), "");
    EXPECT_FALSE(std::filesystem::exists(f.game / "Game" / "Korvana"));
}

TEST(CategoryMount, AWrongGamePathGrowsNoFolders) {
    MountFixture f;
    // Mounting creates Game\Korvana when it is missing, but it must not create the game folder
    // above it as well, or a mistyped path would leave a new tree behind.
    f.state.gameFolderEdit.set((f.game.temp() / "nowhere").string());
    f.mount("载入背景", "载入佐助");
    EXPECT_FALSE(std::filesystem::exists(f.game.temp() / "nowhere"));
}

// Failures: each leaves the list, into.ini and the entry field agreeing with one another.
void expectFailure(const MountFixture& f, const std::string& reasonStart) {
    // Expects exactly one notice, so tests that mount successfully first check the second notice
    // themselves. A failed ASSERT leaves only this helper; the caller's remaining checks still
    // run.
    ASSERT_EQ(f.notice.shown().size(), 1u);
    EXPECT_TRUE(f.notice.shown()[0].text.starts_with("挂载失败：" + reasonStart)) << f.notice.shown()[0].text;
    EXPECT_EQ(f.notice.shown()[0].icon, NoticeIcon::Error);
}

TEST(CategoryMount, ReadOnlyGameFolderFailsWithoutListing) {
    MountFixture f;
    f.writePackage("载入背景", "载入佐助", "pkg");
    // Game\Korvana does not exist yet, so creating it is the step that fails.
    ReadOnlyFolder readOnly(f.game / "Game");
    if (!readOnly.active()) GTEST_SKIP() << "cannot make a read-only folder here";
    f.mount("载入背景", "载入佐助");
    expectFailure(f, "无法创建文件夹");
    EXPECT_EQ(f.list(), "Aatrox.zip\r\nYasuo.zip\r\n");
    // An empty text means that the key was never written, unlike the "0" left by a restore.
    EXPECT_EQ(f.intoIni("载入背景"), "");
    EXPECT_EQ(f.state.载入背景.get(), "");
}

TEST(CategoryMount, ListWriteFailureKeepsThePreviousEntryAndState) {
    MountFixture f;
    f.writePackage("载入背景", "载入佐助", "pkg");
    // With the mounted folder already there, the mount gets past creating it and fails at the
    // list, which lies in Game itself.
    std::filesystem::create_directories(f.game / "Game" / "Korvana");
    ReadOnlyFolder readOnly(f.game / "Game");
    if (!readOnly.active()) GTEST_SKIP() << "cannot make a read-only folder here";
    f.mount("载入背景", "载入佐助");
    expectFailure(f, "无法写入资源列表");
    EXPECT_EQ(f.list(), "Aatrox.zip\r\nYasuo.zip\r\n");
    EXPECT_EQ(f.intoIni("载入背景"), "");
    EXPECT_EQ(f.state.载入背景.get(), "");
}

TEST(CategoryMount, CopyFailureKeepsTheCategoryUnlisted) {
    MountFixture f;
    f.writePackage("载入背景", "载入佐助", "pkg");
    // A folder where the mounted file should go.
    std::filesystem::create_directories(f.game / "Game" / "Korvana" / "bg.zip");
    f.mount("载入背景", "载入佐助");
    expectFailure(f, "无法复制美化包");
    // The list must not name a package that never arrived.
    EXPECT_EQ(f.list(), "Aatrox.zip\r\nYasuo.zip\r\n");
    EXPECT_EQ(f.intoIni("载入背景"), "");
    EXPECT_EQ(f.state.载入背景.get(), "");
}

TEST(CategoryMount, UnreadableListFailsAndKeepsTheMountedCategories) {
    MountFixture f;
    f.writePackage("载入背景", "载入佐助", "pkg");
    f.writePackage("大龙皮肤", "基尔加丹", "pkg");
    f.mount("大龙皮肤", "基尔加丹");
    std::filesystem::remove(f.game / "Game" / "ClientZips.txt");
    // A directory under the list's name can be neither read nor written as a file. Taking it for
    // an empty list would lose the entries of categories already mounted.
    std::filesystem::create_directories(f.game / "Game" / "ClientZips.txt");
    f.mount("载入背景", "载入佐助");
    // The first notice is the success of the earlier mount.
    ASSERT_EQ(f.notice.shown().size(), 2u);
    EXPECT_TRUE(f.notice.shown()[1].text.starts_with("挂载失败：无法写入资源列表")) << f.notice.shown()[1].text;
    EXPECT_EQ(f.state.载入背景.get(), "");
    EXPECT_EQ(f.state.大龙皮肤.get(), "Korvana\\dlpf.zip");
    EXPECT_EQ(f.intoIni("载入背景"), "");
}

TEST(CategoryMount, MountStateWriteFailureTakesTheEntryBackOut) {
    MountFixture f;
    f.writePackage("载入背景", "载入佐助", "pkg");
    // A directory in place of into.ini makes writing the key fail. The list must end up as it
    // began, so an entry added before that failure has to be removed again.
    std::filesystem::create_directories(f.game / "into.ini");
    f.mount("载入背景", "载入佐助");
    expectFailure(f, "无法写入 into.ini");
    EXPECT_EQ(f.list(), "Aatrox.zip\r\nYasuo.zip\r\n");
    EXPECT_EQ(f.state.载入背景.get(), "");
}

TEST(CategoryMount, RestoreFailureKeepsTheCategoryMounted) {
    MountFixture f;
    f.writePackage("载入背景", "载入佐助", "pkg");
    f.mount("载入背景", "载入佐助");
    // The first mount needs a working into.ini, so it is blocked only now. Here undoing means the
    // opposite of a failed mount: the entry has to stay, in the field as well as in the list.
    std::filesystem::remove(f.game / "into.ini");
    std::filesystem::create_directories(f.game / "into.ini");
    f.mount("载入背景", "载入默认背景");
    ASSERT_EQ(f.notice.shown().size(), 2u);
    EXPECT_TRUE(f.notice.shown()[1].text.starts_with("挂载失败：无法写入 into.ini")) << f.notice.shown()[1].text;
    EXPECT_EQ(f.state.载入背景.get(), "Korvana\\bg.zip");
    EXPECT_EQ(f.list(), "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\bg.zip\r\n");
}

}  // namespace
}  // namespace korvana::test

namespace korvana::test {
namespace {

TEST(CategoryMount, AMountedFolderLinkedOutsideReceivesNothing) {
    MountFixture f;
    TempDir elsewhere;
    // Through the link the folder seems to exist already, so a plain existence check would let the
    // copy land outside the game folder. The real location has to be checked before copying.
    std::filesystem::create_directory_symlink(elsewhere.path(), f.game / "Game" / "Korvana");
    f.writePackage("载入背景", "载入佐助", "pkg");
    f.mount("载入背景", "载入佐助");
    ASSERT_EQ(f.notice.shown().size(), 1u);
    EXPECT_EQ(f.notice.shown()[0].text, "挂载失败：无法创建文件夹 Game\\Korvana（路径指向游戏目录之外）");
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
    EXPECT_EQ(f.list(), "Aatrox.zip\r\nYasuo.zip\r\n");
}

TEST(CategoryMount, APackageThatIsAFifoIsRefusedWithoutWaiting) {
    MountFixture f;
    // Called for the folders it creates and the path it returns; the file itself then makes way
    // for the FIFO.
    const auto package = f.writePackage("载入背景", "载入佐助", "");
    std::filesystem::remove(package);
    ASSERT_EQ(::mkfifo(package.c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a plain open would hang the test.
    f.mount("载入背景", "载入佐助");
    ASSERT_EQ(f.notice.shown().size(), 1u);
    EXPECT_EQ(f.notice.shown()[0].text, "挂载失败：无法复制美化包（不是普通文件）");
    EXPECT_EQ(f.list(), "Aatrox.zip\r\nYasuo.zip\r\n");
}

}  // namespace
}  // namespace korvana::test
