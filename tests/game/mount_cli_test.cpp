// The mount commands through the real program on a fixture game folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "game/restore.h"
#include "support/game_fixture.h"
#include "zip_builder.h"

namespace korvana::test {
namespace {

// The status is the exit code, or -1 if the program could not be started or did not exit by
// itself.
struct ProgramRun {
    int status;
    std::string output;  // standard output and error together
};

// Keeps the shell from splitting or expanding the text. The text must not hold a single quote
// itself.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

class MountCommands : public ::testing::Test {
protected:
    // Runs the program through the shell with its settings in the temporary folder. Standard input
    // is /dev/null, so a question that no flag answers meets the end of input instead of waiting
    // for a person.
    ProgramRun korvana(const std::string& arguments) {
        const std::string command = std::string(KORVANA_BINARY) + " --config " +
                                    quoted((game.temp() / "config.ini").string()) + " --game " +
                                    quoted(game.root().string()) + " " + arguments + " 2>&1 </dev/null";
        ProgramRun run{-1, {}};
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return run;
        std::array<char, 4096> buffer{};
        while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
        // Called after reading to the end of the output: it waits for the program, which could
        // block on a full pipe if nobody read it.
        const int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
    GameFolderFixture game;
};

TEST_F(MountCommands, MountThenRestoreAListItem) {
    writeBytes(game / "Date" / "zrbk" / "白银变王者.zip", "border");
    // Each call is a new process, so what one command leaves for the next must be on disk.
    ProgramRun run = korvana("mount 载入边框 白银变王者");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[提示：] 挂载完成"), std::string::npos) << run.output;
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\zrbk.zip\r\n");
    EXPECT_EQ(readBytes(game / "Game" / "Korvana" / "zrbk.zip"), "border");

    // A later command starts from the folder's mount state: the border stays listed.
    writeBytes(game / "Date" / "img" / "安装萌系界面UI.zip", "ui");
    EXPECT_EQ(korvana("mount 界面美化 安装萌系界面UI").status, 0);
    // The interface was mounted last but stands before the border: the order of the list is fixed
    // by category, not by time.
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\kvui.zip\r\nKorvana\\zrbk.zip\r\n");

    run = korvana("restore 载入边框");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\kvui.zip\r\n");
    EXPECT_NE(readBytes(game / "into.ini").find("0"), std::string::npos);
}

TEST_F(MountCommands, ExtractsALobbyItem) {
    // A lobby package is unpacked, not listed. Its member paths start at the game folder, so
    // Air/mod/s3.swf lands in the game's own Air folder.
    writeZip(game / "Date" / "khd" / "S3客户端界面.zip", {{"Air/mod/s3.swf", "s3"}});
    const ProgramRun run = korvana("mount 大厅修改 S3客户端界面");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readBytes(game / "Air" / "mod" / "s3.swf"), "s3");
}

TEST_F(MountCommands, MissingPackageSaysDownloadsAreNotAvailable) {
    // The flag answers yes to the download question, yet the command still fails with 1, because
    // nothing was mounted.
    const ProgramRun run = korvana("--yes mount 载入背景 载入佐助");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("文件不存在，程序将要下载该资源确定继续吗？"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("下载功能尚未接入"), std::string::npos) << run.output;
}

TEST_F(MountCommands, UnknownCategoryOrItemIsAUsageError) {
    // Status 2 is for arguments that name nothing usable, as against 1 for a mount that failed: an
    // item not in its list, a category without a list, and a category that restore does not take.
    EXPECT_EQ(korvana("mount 载入背景 不存在的背景").status, 2);
    EXPECT_EQ(korvana("mount 英雄皮肤 x").status, 2);
    EXPECT_EQ(korvana("restore 大厅修改").status, 2);
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nYasuo.zip\r\n");
}

TEST_F(MountCommands, ItemsMarkWhatIsOnDisk) {
    writeBytes(game / "Date" / "dlpf" / "基尔加丹.zip", "pkg");
    writeBytes(game / "Date" / "dlpf" / "基尔加丹.jpg", "jpg");
    const ProgramRun run = korvana("items 大龙皮肤");
    EXPECT_EQ(run.status, 0) << run.output;
    // The whole output is compared. The restore item is listed like the others and shows 无 twice,
    // since neither of its files exists.
    EXPECT_EQ(run.output,
              "1. Dota2-肉山  美化包：无  预览：无\n2. 基尔加丹  美化包：有  预览：有\n3. 还原默认  美化包：无  预览：无\n");
}

TEST_F(MountCommands, ResetAnswersBothQuestionsFromFlags) {
    // The last line has no line break. Taking out our entry keeps the other two in order and adds
    // no break at the end.
    writeBytes(game / "Game" / "ClientZips.txt", "Aatrox.zip\r\nKorvana\\bg.zip\r\nOther.zip");
    ProgramRun run = korvana("--yes reset --only-ours");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nOther.zip");
    // Unlike the first run, this replaces the entire list by the default one, so the foreign
    // Other.zip goes too.
    run = korvana("--yes reset --all");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(game.resourceList(), kDefaultResourceList);
    EXPECT_NE(run.output.find("已卸载所有挂载项，恢复致初始配置。"), std::string::npos) << run.output;
}

TEST_F(MountCommands, DeletePackagesOnlyOnYes) {
    writeBytes(game / "Date" / "bg" / "载入佐助.zip", "pkg");
    // Without the flag the empty input counts as no: nothing is deleted, and declining is still a
    // success with status 0.
    EXPECT_EQ(korvana("delete-packages").status, 0);
    EXPECT_TRUE(std::filesystem::exists(game / "Date"));
    EXPECT_EQ(korvana("--yes delete-packages").status, 0);
    EXPECT_FALSE(std::filesystem::exists(game / "Date"));
}

}  // namespace
}  // namespace korvana::test
