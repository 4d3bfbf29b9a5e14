/*
 * Checks the two operations that cannot be undone: going back to the initial configuration, and
 * deleting the downloaded packages. Each test queues the user's answers first, since the operation
 * asks its questions while it runs, then compares the list, into.ini, the mounted files and the
 * notices. The fixture holds entries of the program, of another tool and of the user side by side,
 * so that removing too much shows as clearly as removing too little.
 */
#include "game/restore.h"

#include <gtest/gtest.h>

#include "game/mount_state.h"
#include "support/game_fixture.h"
#include "support/scripted_notice.h"

namespace korvana::test {
namespace {

// The file names a mount can leave in Game/Korvana. seedMounts() writes each file with its own
// name as content, so a later read shows it is untouched.
const char* kMountedNames[] = {"kvui.zip", "zrbk.zip", "jnbk.zip", "dlpf.zip", "bg.zip", "swpf.zip"};

class Restore : public ::testing::Test {
protected:
    // The default list makes this a default constructor, which TEST_F needs. It mixes bare names,
    // the same names below Korvana and below OtherTool, one in capitals, and a user package.
    explicit Restore(std::string_view list =
                         "Aatrox.zip\r\nbg.zip\r\nOtherTool\\bg.zip\r\nKorvana\\kvui.zip\r\nYasuo.zip\r\n"
                         "Korvana\\我的包.zip\r\nKVUI.zip\r\nKorvana\\bg.zip")
        : game(list) {
        // The folder must be set before seedMounts(), which records the mount through
        // gameOf(state).
        state.gameFolderEdit.set(game.root().string());
        seedMounts();
        state.界面UI.set("Korvana\\kvui.zip");
    }
    // Separate from the constructor so that a test which restores more than once can put the files
    // and the record back.
    void seedMounts() {
        for (const char* name : kMountedNames) writeBytes(game / "Game" / "Korvana" / name, name);
        writeBytes(game / "Game" / "Korvana" / "我的包.zip", "library package");
        writeMountState(FileWork(gameOf(state)), "界面UI", "1", "");
    }
    // The answers are used in the order given, one per question.
    void answer(std::initializer_list<int> answers) {
        for (int a : answers) notice.answer(a);
    }
    // True only when all six are gone; the user's package is not among them and is checked
    // separately.
    bool mountedFilesGone() const {
        for (const char* name : kMountedNames)
            if (std::filesystem::exists(game / "Game" / "Korvana" / name)) return false;
        return true;
    }

    GameFolderFixture game;
    WindowState state;
    ScriptedNotice notice;
};

TEST(DefaultResourceList, IsTheGamesThirtyLinesWithoutAFinalBreak) {
    EXPECT_EQ(kDefaultResourceList.size(), 584u);
    size_t breaks = 0;
    // Searching on from at + 2 steps over the break just found. 29 breaks with none at the end
    // make 30 lines.
    for (size_t at = kDefaultResourceList.find("\r\n"); at != std::string_view::npos;
         at = kDefaultResourceList.find("\r\n", at + 2))
        ++breaks;
    EXPECT_EQ(breaks, 29u);
    EXPECT_TRUE(kDefaultResourceList.starts_with("Aatrox.zip\r\nAzir.zip\r\nCharacterAnimations.zip\r\n"));
    EXPECT_NE(kDefaultResourceList.find("\r\nParticles.zip\r\nParticleTextrues.zip\r\n"), std::string_view::npos);
    EXPECT_TRUE(kDefaultResourceList.ends_with("\r\nParticleTextrues3.zip\r\nYasuo.zip"));
}

TEST_F(Restore, OnlyOursRemovesTheProgramsNamesAsWholeLines) {
    answer({kResultYes, kResultYes});
    restoreInitialConfiguration(state, gameOf(state), notice);
    // bg.zip, Korvana\kvui.zip, KVUI.zip and Korvana\bg.zip are gone, so names match with or
    // without the folder and in any case. OtherTool\bg.zip stays because the whole line has to
    // match, and the user's package stays although it is below Korvana.
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nOtherTool\\bg.zip\r\nYasuo.zip\r\nKorvana\\我的包.zip\r\n");
    EXPECT_FALSE(std::filesystem::exists(game / "into.ini"));
    EXPECT_TRUE(mountedFilesGone());
    EXPECT_EQ(readBytes(game / "Game" / "Korvana" / "我的包.zip"), "library package");
    const auto shown = notice.shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].title, "此操作不可恢复！");
    EXPECT_EQ(shown[0].icon, NoticeIcon::Warning);
    EXPECT_TRUE(shown[1].text.starts_with("是否仅删除本软件修改的美化项？\r\n"));
    EXPECT_EQ(shown[1].title, "提示：");
    EXPECT_EQ(shown[2].text, "已卸载所有挂载项，恢复致初始配置。");
    EXPECT_EQ(shown[2].icon, NoticeIcon::Information);
    // The entry fields keep their values.
    EXPECT_EQ(state.界面UI.get(), "Korvana\\kvui.zip");
}

TEST_F(Restore, EveryOtherAnswerToTheSecondQuestionWritesTheDefaultList) {
    // Only Yes limits the restore to the program's own entries. No and Cancel both replace the
    // whole list, including lines of the user and of other tools.
    for (int second : {kResultNo, kResultCancel}) {
        // The round before deleted the mounted files and reset the record, so without this the
        // second round would pass with nothing to remove.
        seedMounts();
        writeBytes(game / "Game" / "ClientZips.txt", "Korvana\\我的包.zip\r\nSomething.zip");
        answer({kResultYes, second});
        restoreInitialConfiguration(state, gameOf(state), notice);
        EXPECT_EQ(game.resourceList(), kDefaultResourceList);
        // Its line and its file are gone: the record says so, or the next check would mount it again.
        EXPECT_EQ(readMountStateKey(gameOf(state), "挂载", "界面UI"), "0");
        EXPECT_TRUE(mountedFilesGone());
        EXPECT_EQ(notice.texts().back(), "已卸载所有挂载项，恢复致初始配置。");
    }
}

TEST_F(Restore, DecliningTheFirstQuestionChangesNothing) {
    for (int first : {kResultNo, kResultCancel}) {
        const std::string before = game.resourceList();
        answer({first});
        restoreInitialConfiguration(state, gameOf(state), notice);
        EXPECT_EQ(game.resourceList(), before);
        EXPECT_EQ(readMountStateKey(gameOf(state), "挂载", "界面UI"), "1");
        EXPECT_EQ(readBytes(game / "Game" / "Korvana" / "kvui.zip"), "kvui.zip");
    }
    // One notice per round: after the first question is declined there is neither a second
    // question nor a closing message.
    EXPECT_EQ(notice.shown().size(), 2u);
}

TEST_F(Restore, ListWriteFailureReportsAndKeepsMountStateAndFiles) {
    for (int second : {kResultYes, kResultNo}) {
        // remove() deletes the file in the first round and the empty directory in the second. The
        // directory put in its place makes writing the list fail.
        std::filesystem::remove(game / "Game" / "ClientZips.txt");
        std::filesystem::create_directories(game / "Game" / "ClientZips.txt");
        answer({kResultYes, second});
        restoreInitialConfiguration(state, gameOf(state), notice);
        const auto last = notice.shown().back();
        EXPECT_TRUE(last.text.starts_with("恢复失败：")) << last.text;
        EXPECT_EQ(last.icon, NoticeIcon::Error);
        // The list has to be written before anything is deleted. In the other order a failure here
        // would leave a list that names files which are gone.
        EXPECT_EQ(readMountStateKey(gameOf(state), "挂载", "界面UI"), "1");
        EXPECT_EQ(readBytes(game / "Game" / "Korvana" / "kvui.zip"), "kvui.zip");
    }
}

TEST_F(Restore, NoGameFolderOnlyWarns) {
    state.gameFolderEdit.set("");
    // These answers are there so that a question asked by mistake would be accepted and show up as
    // extra notices. Each call must give just the one warning.
    answer({kResultYes, kResultYes, kResultYes});
    restoreInitialConfiguration(state, gameOf(state), notice);
    deleteInstalledPackages(gameOf(state), notice);
    EXPECT_EQ(notice.texts(), (std::vector<std::string>{kNoGameFolderText, kNoGameFolderText}));
}

// Shares the fixture but gives the delete tests a suite name of their own.
class DeletePackages : public Restore {};

TEST_F(DeletePackages, DeletesTheWholeStoreAndLeavesMountsInPlace) {
    // The store is date here and Date in the tests below, so it has to be found in either
    // spelling.
    writeBytes(game / "date" / "Img" / "安装萌系界面UI.zip", "pkg");
    writeBytes(game / "date" / "add" / "add.ini", "[x]");
    writeBytes(game / "date" / "侦察守卫操作.jpg", "marker");
    const std::string list = game.resourceList();
    answer({kResultYes});
    deleteInstalledPackages(gameOf(state), notice);
    EXPECT_FALSE(std::filesystem::exists(game / "date"));
    EXPECT_EQ(game.resourceList(), list);
    // The mounted copy below Game/Korvana is separate from the package in the store, which is why
    // deleting the store does not unmount anything.
    EXPECT_EQ(readBytes(game / "Game" / "Korvana" / "kvui.zip"), "kvui.zip");
    EXPECT_EQ(readMountStateKey(gameOf(state), "挂载", "界面UI"), "1");
    const auto shown = notice.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "确定要删除美化包吗？");
    EXPECT_EQ(shown[0].title, "此操作不可恢复！");
    EXPECT_EQ(shown[1].text, "删除完成，现在再美化可以下载新的美化包了！\r\n注：\r\n并不会删除你已经挂载的使用项哦！");
    EXPECT_EQ(shown[1].title, "并不会删除你已经挂载的使用项哦！");
    EXPECT_EQ(shown[1].icon, NoticeIcon::Information);
}

TEST_F(DeletePackages, WithoutAStoreStillCompletes) {
    answer({kResultYes});
    deleteInstalledPackages(gameOf(state), notice);
    EXPECT_EQ(notice.shown().back().title, "并不会删除你已经挂载的使用项哦！");
    // Having no store counts as done, and must not turn into deleting the game folder itself.
    EXPECT_TRUE(std::filesystem::exists(game.root()));
}

TEST_F(DeletePackages, DecliningKeepsTheStore) {
    writeBytes(game / "Date" / "bg" / "载入佐助.zip", "pkg");
    answer({kResultNo});
    deleteInstalledPackages(gameOf(state), notice);
    EXPECT_EQ(readBytes(game / "Date" / "bg" / "载入佐助.zip"), "pkg");
    EXPECT_EQ(notice.shown().size(), 1u);
}

TEST_F(DeletePackages, AStoreThatLinksOutsideOnlyLosesTheLink) {
    writeBytes(game.temp() / "elsewhere" / "keep.txt", "keep");
    std::filesystem::create_directory_symlink(game.temp() / "elsewhere", game / "Date");
    answer({kResultYes});
    deleteInstalledPackages(gameOf(state), notice);
    EXPECT_EQ(readBytes(game.temp() / "elsewhere" / "keep.txt"), "keep");
    // symlink_status looks at the link itself. Plain exists() would follow it and also report
    // false for a link left behind with its target gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(game / "Date")));
}

TEST_F(DeletePackages, RefusesAGameFolderAtTheRoot) {
    // With "/" as the game folder the store would be /Date, so the test does not run where a real
    // folder of that name could be lost.
    if (std::filesystem::exists("/Date")) GTEST_SKIP() << "/Date exists on this machine";
    state.gameFolderEdit.set("/");
    answer({kResultYes});
    deleteInstalledPackages(gameOf(state), notice);
    EXPECT_TRUE(notice.shown().back().text.starts_with("删除失败：")) << notice.shown().back().text;
    EXPECT_EQ(notice.shown().back().icon, NoticeIcon::Error);
}

}  // namespace
}  // namespace korvana::test
