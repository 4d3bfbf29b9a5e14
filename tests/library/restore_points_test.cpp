// Restore points as operations take them, and undo of what only the window's answers reach.
#include "library/restore_points.h"

#include <gtest/gtest.h>

#include <map>

#include "game/game_folder.h"
#include "game/mount_state.h"
#include "game/restore.h"
#include "library/undo.h"
#include "support/game_fixture.h"
#include "support/scripted_notice.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;

class RestorePoints : public ::testing::Test {
protected:
    void SetUp() override {
        state.gameFolderEdit.set(game.root().string());
        fs::remove_all(RestorePointStore::folderFor(game.root().string()));
    }
    void TearDown() override { fs::remove_all(RestorePointStore::folderFor(game.root().string())); }
    GameOperation operation(const std::string& name) {
        GameOperation op = gameOf(state);
        takeRestorePoints(op, name);
        return op;
    }
    std::vector<RestorePoint> points() const { return historyOf(gameOf(state)).points(); }

    test::GameFolderFixture game;
    WindowState state;
    test::ScriptedNotice notice;
};

TEST_F(RestorePoints, WorkThatChangesNothingLeavesNoPointAndNestedWorkLeavesOne) {
    {
        const GameOperation op = operation("看看");
        const FileWork work(op);
    }
    EXPECT_TRUE(points().empty());
    {
        const GameOperation op = operation("写两次");
        const FileWork outer(op);
        writeBytes(game / "Game/ClientZips.txt", "Aatrox.zip\r\nKorvana\\a.zip");
        const FileWork inner(op);
        writeBytes(game / "into.ini", "[挂载]\r\n");
    }
    const auto listed = points();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].operation, "写两次");
    EXPECT_EQ(listed[0].summary, "资源列表 +Korvana\\a.zip；into.ini 已改写") << listed[0].summary;
}

TEST_F(RestorePoints, DeletingThePackageStoreWithTheLibraryIsUndoneWithTheLibrarysFiles) {
    const std::map<std::string, std::string> own = {
        {"Date/add/蓝色.zip", "PK-blue"},
        {"Date/add/add.ini", "[n]\r\nn=1\r\n"},
        {"Date/bg/蓝色.zip", "PK-blue"},
        {"Date/bg/蓝色.jpg", "JPEG"},
    };
    for (const auto& [relative, bytes] : own) writeBytes(game / relative, bytes);
    writeBytes(game / "Date/bg/载入宇宙.zip", "built-in");
    notice.answer(kResultYes);
    notice.answer(kResultNo);  // the library goes too
    deleteInstalledPackages(operation("删除已安装美化包"), notice, setLibraryFilesAside);
    ASSERT_FALSE(fs::exists(game / "Date"));
    ASSERT_EQ(points().size(), 1u);
    EXPECT_EQ(points()[0].kept.size(), 3u);

    undoOperations(state, operation("撤销"), notice, 1);
    for (const auto& [relative, bytes] : own) EXPECT_EQ(readBytes(game / relative), bytes) << relative;
    // Built-in packages are downloaded again, not kept.
    EXPECT_FALSE(fs::exists(game / "Date/bg/载入宇宙.zip"));
    EXPECT_EQ(notice.texts().back(), "已撤销 删除已安装美化包");
}

TEST_F(RestorePoints, AFileThatCouldNotComeBackIsNamed) {
    writeBytes(game / "Date/add/蓝色.zip", "PK-blue");
    {
        const GameOperation op = operation("手工删除");
        const FileWork work(op);
        // Deleted outside the set-aside path: the point lists it but holds no copy.
        fs::remove(game / "Date/add/蓝色.zip");
    }
    undoOperations(state, operation("撤销"), notice, 1);
    const auto shown = notice.shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().icon, NoticeIcon::Warning);
    EXPECT_NE(shown.back().text.find("以下内容未能恢复：\\Date\\add\\蓝色.zip（没有保存）"), std::string::npos)
        << shown.back().text;
}

TEST_F(RestorePoints, AnUndoLeavesThePlayersUpdateCheckSettingAsItStandsNow) {
    const auto write = [&](const GameOperation& op, const char* section, const char* key, const char* value) {
        const FileWork work(op);
        ASSERT_TRUE(writeMountStateKey(work, section, key, value));
    };
    write(gameOf(state), kUpdateCheckSection, kUpdateCheckKey, "1");
    write(operation("挂载 界面美化"), "挂载项", "界面UI", "安装萌系界面UI");
    write(gameOf(state), kUpdateCheckSection, kUpdateCheckKey, "0");  // the box unticked since

    undoOperations(state, operation("撤销"), notice, 1);
    EXPECT_EQ(readMountStateKey(gameOf(state), "挂载项", "界面UI"), "");
    EXPECT_EQ(readMountStateKey(gameOf(state), kUpdateCheckSection, kUpdateCheckKey), "0");
}

}  // namespace
}  // namespace korvana
