// The mount, restore and clean commands, run as a program on a fixture game folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "game/restore.h"
#include "support/game_fixture.h"
#include "support/run_program.h"
#include "support/zip_builder.h"

namespace korvana {
namespace {

using test::GameFolderFixture;
using test::ProgramRun;
using test::readBytes;
using test::writeBytes;

// Runs the korvana program on a temporary game folder and checks what mounting, restoring,
// resetting and deleting leave on disk, along with the exit status and the messages. The helper
// adds the config file and the game folder to each command; tests that need another folder or must
// signal a running program start it themselves. Nothing is kept in memory between commands, so a
// later one has to find its state in the folder. Packages are written into Date beforehand, and
// results are read back from the resource list, the Game and Air folders and the log.
class CliMount : public ::testing::Test {
protected:
    // korvana --config (a file of the test) --game (the fixture) arguments...
    ProgramRun korvana(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(),
                         {"--config", (game.temp() / "config.ini").string(), "--game", game.root().string()});
        // Pointing WINEPREFIX into the test's temporary folder keeps a Wine prefix of the machine
        // from influencing the run.
        return test::runKorvana(arguments, {"WINEPREFIX=" + (game.temp() / "no-prefix").string()});
    }
    GameFolderFixture game;
};

TEST_F(CliMount, MountThenRestoreAListItem) {
    writeBytes(game / "Date" / "zrbk" / "白银变王者.zip", "border");
    auto run = korvana({"mount", "载入边框", "白银变王者"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "[提示：] 挂载完成\n");
    // The item is listed under the fixed name of its category, zrbk.zip, and not under its own;
    // the copy in Game/Korvana holds the package's bytes unchanged.
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\zrbk.zip\r\n");
    EXPECT_EQ(readBytes(game / "Game" / "Korvana" / "zrbk.zip"), "border");

    // A later command starts from the folder's mount state: the border stays listed.
    writeBytes(game / "Date" / "img" / "安装萌系界面UI.zip", "ui");
    EXPECT_EQ(korvana({"mount", "界面美化", "安装萌系界面UI"}).exitStatus, 0);
    // The UI line stands before the border's although it was mounted later: the order of items
    // does not follow the order of mounting.
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\kvui.zip\r\nKorvana\\zrbk.zip\r\n");

    run = korvana({"restore", "载入边框"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\kvui.zip\r\n");
    run = korvana({"status"});
    EXPECT_NE(run.out.find("[挂载] 载入边框 = 0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[挂载] 界面UI = 1"), std::string::npos) << run.out;
}

TEST_F(CliMount, StatusAndItemsShowWhichItemIsMounted) {
    writeBytes(game / "Date" / "zrbk" / "白银变王者.zip", "silver");
    writeBytes(game / "Date" / "zrbk" / "所有人变王者.zip", "everyone");
    struct Step {
        std::vector<std::string> command;
        const char* status;  // the border's line of status
        const char* marked;  // the item items marks, or none
    };
    // Both borders are mounted as Korvana\zrbk.zip, so the resource list looks the same in the
    // first two steps. Only a record of the chosen item can tell them apart, which status and
    // items have to show.
    const Step steps[] = {
        {{"mount", "载入边框", "白银变王者"}, "载入边框：白银变王者（Korvana\\zrbk.zip）", "白银变王者"},
        {{"mount", "载入边框", "所有人变王者"}, "载入边框：所有人变王者（Korvana\\zrbk.zip）", "所有人变王者"},
        {{"restore", "载入边框"}, "载入边框：（未挂载）", nullptr},
    };
    for (const Step& step : steps) {
        ASSERT_EQ(korvana(step.command).exitStatus, 0) << step.command[1];
        const ProgramRun status = korvana({"status"});
        EXPECT_NE(status.out.find(step.status), std::string::npos) << status.out;
        const ProgramRun items = korvana({"items", "载入边框"});
        const auto marked = items.out.find("（已挂载）");
        if (!step.marked) {
            EXPECT_EQ(marked, std::string::npos) << items.out;
            continue;
        }
        ASSERT_NE(marked, std::string::npos) << items.out;
        // Cuts out the line up to the mark. If it is the first line, rfind gives npos, and npos +
        // 1 wraps to 0, the start of the text. The piece ends one byte into the mark, which does
        // not disturb the search that follows.
        const std::string line = items.out.substr(items.out.rfind('\n', marked) + 1, marked - items.out.rfind('\n', marked));
        // The ". " before the name and the two spaces after it make the whole name match, not a
        // part of a longer one.
        EXPECT_NE(line.find(std::string(". ") + step.marked + "  "), std::string::npos) << line;
        EXPECT_EQ(items.out.find("（已挂载）", marked + 1), std::string::npos) << items.out;
    }
}

TEST_F(CliMount, ExtractsALobbyItem) {
    // Lobby packages are unpacked over the game folder, so the entry's path Air/mod/s3.swf is also
    // its path under the root.
    test::writeZip(game / "Date" / "khd" / "S3客户端界面.zip", {{"Air/mod/s3.swf", "s3"}});
    const auto run = korvana({"mount", "大厅修改", "S3客户端界面"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readBytes(game / "Air" / "mod" / "s3.swf"), "s3");
}

TEST_F(CliMount, AFailedMountExitsWithAnError) {
    test::writeZip(game / "Date" / "qt" / "最强王者资料框.zip", {{"TCLS", "a file over a folder"}});
    const auto run = korvana({"mount", "其他", "最强王者资料框"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("挂载失败：无法写入“TCLS”"), std::string::npos) << run.err;
}

TEST_F(CliMount, MissingPackageAsksAndReportsADownloadThatCannotStart) {
    // No download addresses are configured here, so the download names the missing one.
    const auto run = korvana({"--yes", "mount", "载入背景", "载入佐助"});
    EXPECT_EQ(run.exitStatus, 1);
    // The question appears on standard error even when --yes answers it.
    EXPECT_NE(run.err.find("文件不存在，程序将要下载该资源确定继续吗？"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("未设置网络地址：更新公告（config.ini [网络]）"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("下载中"), std::string::npos) << run.out;  // no bar before bytes can arrive
}

TEST_F(CliMount, UnknownCategoryOrItemIsAUsageError) {
    EXPECT_EQ(korvana({"mount", "载入背景", "不存在的背景"}).exitStatus, 2);
    // 英雄皮肤 is listed by categories, yet mount does not accept it; likewise 大厅修改 can be mounted but
    // not restored. Both count as usage errors, and the list must stay untouched.
    EXPECT_EQ(korvana({"mount", "英雄皮肤", "x"}).exitStatus, 2);
    EXPECT_EQ(korvana({"restore", "大厅修改"}).exitStatus, 2);
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nYasuo.zip\r\n");
}

TEST_F(CliMount, CategoriesAndItems) {
    auto run = korvana({"categories"});
    EXPECT_NE(run.out.find("2  载入边框（载入 边框）"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("9  英雄皮肤（简易 挂载）"), std::string::npos) << run.out;
    writeBytes(game / "Date" / "dlpf" / "基尔加丹.zip", "pkg");
    // A package and its preview are matched by file name, so only entry 2 of the expected output
    // shows 有 twice.
    writeBytes(game / "Date" / "dlpf" / "基尔加丹.jpg", "jpg");
    run = korvana({"items", "大龙皮肤"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "1. Dota2-肉山  美化包：无  预览：无\n2. 基尔加丹  美化包：有  预览：有\n3. 还原默认  美化包：无  预览：无\n");
}

TEST_F(CliMount, ResetAnswersBothQuestionsFromFlags) {
    // The last line has no line end on purpose: --only-ours must drop the middle line and leave
    // Other.zip as it was, still without one.
    writeBytes(game / "Game" / "ClientZips.txt", "Aatrox.zip\r\nKorvana\\bg.zip\r\nOther.zip");
    auto run = korvana({"--no", "reset", "--all"});
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nKorvana\\bg.zip\r\nOther.zip");
    run = korvana({"--yes", "reset", "--only-ours"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nOther.zip");
    // Unlike --only-ours, this puts the default list in place of whatever is there, the game's own
    // lines included.
    run = korvana({"--yes", "reset", "--all"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(game.resourceList(), kDefaultResourceList);
    EXPECT_NE(run.out.find("已卸载所有挂载项，恢复致初始配置。"), std::string::npos) << run.out;
}

TEST_F(CliMount, DeletePackagesOnlyOnYes) {
    writeBytes(game / "Date" / "bg" / "载入佐助.zip", "pkg");
    EXPECT_EQ(korvana({"delete-packages"}).exitStatus, 1);  // declined: no terminal to answer on
    EXPECT_TRUE(std::filesystem::exists(game / "Date"));
    EXPECT_EQ(korvana({"--yes", "delete-packages"}).exitStatus, 0);
    EXPECT_FALSE(std::filesystem::exists(game / "Date"));
}

TEST_F(CliMount, NoGameFolderWarnsAndFails) {
    // Bypasses the helper, which would pass the fixture's folder. The message is looked for in
    // both streams together, so the test does not fix which one carries it.
    const auto run = test::runKorvana(
        {"--config", (game.temp() / "config.ini").string(), "--game", "", "mount", "载入背景", "载入佐助"},
        {"WINEPREFIX=" + (game.temp() / "no-prefix").string()});
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_NE((run.out + run.err).find("请先设置游戏路径！"), std::string::npos) << run.out << run.err;
}

TEST_F(CliMount, AGameFolderThatIsNotAFolderIsRefused) {
    writeBytes(game.temp() / "plain-file", "not a folder");
    const auto run = test::runKorvana({"--config", (game.temp() / "config.ini").string(), "--game",
                                       (game.temp() / "plain-file").string(), "status"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("游戏路径不是文件夹"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("界面UI："), std::string::npos) << run.out;
}

TEST_F(CliMount, TheLobbyFileAKilledExtractionSetAsideComesBackAtTheNextCommand) {
    const char* swf = "Air/mod/lp/themes/parchment/newPlayerLandingPageAssets.swf";
    // Lays out what a kill in mid-extraction leaves: the game's file set aside under the backup
    // name and an unfinished one in its place. Even status, which only reports, must put the file
    // back and remove the backup.
    writeBytes(game / (std::string(swf) + ".korvana-backup"), "game's own swf");
    writeBytes(game / swf, "half of a package's swf");
    EXPECT_EQ(korvana({"status"}).exitStatus, 0);
    EXPECT_EQ(readBytes(game / swf), "game's own swf");
    EXPECT_FALSE(std::filesystem::exists(game / (std::string(swf) + ".korvana-backup")));
}

TEST_F(CliMount, CtrlCDuringAnUnpackingTakesBackWhatItWroteAndLogsTheInterruption) {
    struct Case {
        const char* category;
        const char* item;
        const char* folder;
    };
    const Case cases[] = {{"大厅修改", "S3客户端界面", "khd"}, {"其他", "最强王者资料框", "qt"}};
    const char* swf = "Air/mod/lp/themes/parchment/newPlayerLandingPageAssets.swf";
    std::vector<test::ZipEntry> entries;
    // 40 entries of 2 MiB each, 80 MiB in all, keep the unpacking busy long enough for the signal
    // to arrive while files are still being written.
    for (int i = 0; i < 40; ++i)
        entries.push_back({"Air/new/" + std::to_string(i) + ".dat", std::string(2 << 20, static_cast<char>('a' + i % 26)),
                           false, true});
    const std::filesystem::path log = game.temp() / "state";
    for (const Case& c : cases) {
        writeBytes(game / swf, "game's own swf");
        test::writeZip(game / "Date" / c.folder / (std::string(c.item) + ".zip"), entries);
        const pid_t pid = test::startKorvana(
            {"--config", (game.temp() / "config.ini").string(), "--game", game.root().string(), "mount", c.category, c.item},
            {"XDG_STATE_HOME=" + log.string()});
        // kill with a pid of 0 or less would signal a whole group of processes, so a failed start
        // must stop the test here. The wait below gives up after 20000 polls of 500 microseconds,
        // about 10 seconds.
        ASSERT_GT(pid, 0);
        // Once the unpacking has written its first files, the player presses Ctrl+C.
        for (int i = 0; i < 20000 && !std::filesystem::exists(game / "Air" / "new" / "1.dat"); ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        ::kill(pid, SIGINT);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The program must take its files back and then still die from SIGINT, so that a calling
        // shell sees an interruption and not an ordinary exit.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << c.category << " " << status;
        EXPECT_FALSE(std::filesystem::exists(game / "Air" / "new")) << c.category;
        EXPECT_EQ(readBytes(game / swf), "game's own swf") << c.category;
        const std::string logged = readBytes(log / "korvana" / "korvana.log");
        // Both rounds write to the same log. Starting from the last "mount" keeps the first
        // round's 中断 from satisfying the second.
        const auto line = logged.rfind("mount");
        ASSERT_NE(line, std::string::npos) << logged;
        EXPECT_NE(logged.find("中断", line), std::string::npos) << logged.substr(line);
    }
}

}  // namespace
}  // namespace korvana
