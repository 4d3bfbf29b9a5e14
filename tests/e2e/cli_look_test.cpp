// Looks saved and applied by the real program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/text/ini.h"
#include "support/game_fixture.h"
#include "support/python_zip.h"
#include "support/run_program.h"

namespace korvana::test {
namespace {

namespace fs = std::filesystem;

class CliLook : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* archive : {"Aatrox.zip", "Yasuo.zip"}) writeBytes(game / "Game" / archive, "game archive");
        pythonZip(game / "Date" / "img" / "安装萌系界面UI.zip", {{"DATA/ui.dds", "ui"}});
        pythonZip(game / "Date" / "zrbk" / "白银变王者.zip", {{"DATA/border.dds", "border"}});
        for (const char* name : {"冰霜守卫.zip", "我的界面.zip"}) {
            const fs::path source = game.temp() / "sources" / name;
            pythonZip(source, {{std::string("DATA/") + name + ".dds", name}});
            EXPECT_EQ(korvana({"library", "add", source.string()}).exitStatus, 0);
        }
    }
    std::vector<std::string> arguments(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--config", (game.temp() / "config.ini").string(), "--game", game.root().string()});
        return args;
    }
    ProgramRun korvana(const std::vector<std::string>& args) const { return runKorvana(arguments(args)); }
    // The program's lines of the list, in order.
    std::string programLines() const {
        std::string lines;
        const std::string list = game.resourceList();
        for (std::size_t at = list.find("Korvana\\"); at != std::string::npos; at = list.find("Korvana\\", at + 1))
            lines += list.substr(at, list.find('\r', at) - at) + "|";
        return lines;
    }
    std::string gameLines() const {
        std::string list = game.resourceList();
        return list.substr(0, list.find("Korvana\\"));
    }
    void mountSet(const std::vector<std::vector<std::string>>& commands) const {
        for (const auto& command : commands) ASSERT_EQ(korvana(command).exitStatus, 0) << command[1];
    }
    GameFolderFixture game{"Aatrox.zip\r\nYasuo.zip\r\n"};
};

TEST_F(CliLook, ApplyingALookBringsBackItsLinesInTheirOrderAndLeavesTheGamesLines) {
    mountSet({{"library", "mount", "我的界面.zip"}, {"mount", "界面美化", "安装萌系界面UI"}, {"library", "mount", "冰霜守卫.zip"}});
    ASSERT_EQ(korvana({"look", "save", "甲"}).exitStatus, 0);
    const std::string saved = programLines();
    mountSet({{"restore", "界面美化"}, {"library", "unmount", "我的界面.zip"}, {"mount", "载入边框", "白银变王者"}});
    ASSERT_EQ(korvana({"look", "save", "乙"}).exitStatus, 0);
    const std::string other = programLines();
    ASSERT_NE(saved, other);

    const ProgramRun applied = korvana({"look", "apply", "甲"});
    EXPECT_EQ(applied.exitStatus, 0) << applied.out << applied.err;
    EXPECT_EQ(programLines(), saved);
    EXPECT_EQ(gameLines(), "Aatrox.zip\r\nYasuo.zip\r\n");
    EXPECT_EQ(iniRead(game / "into.ini", "挂载", "载入边框"), "0");
    EXPECT_EQ(iniRead(game / "Date" / "add" / "add.ini", "挂载", "我的界面.zip"), "1");
    const ProgramRun listed = korvana({"look", "list"});
    EXPECT_NE(listed.out.find("甲  （当前）"), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find("乙  （当前）"), std::string::npos) << listed.out;
    const ProgramRun check = korvana({"check"});
    EXPECT_EQ(check.exitStatus, 0) << check.out;

    ASSERT_EQ(korvana({"look", "apply", "乙"}).exitStatus, 0);
    EXPECT_EQ(programLines(), other);
    EXPECT_EQ(korvana({"check"}).exitStatus, 0);
}

TEST_F(CliLook, AMissingPackageIsNamedAndOnlyAYesGoesOnWithoutIt) {
    mountSet({{"mount", "界面美化", "安装萌系界面UI"}, {"library", "mount", "冰霜守卫.zip"}});
    ASSERT_EQ(korvana({"look", "save", "甲"}).exitStatus, 0);
    mountSet({{"restore", "界面美化"}, {"library", "unmount", "冰霜守卫.zip"}});
    fs::remove(game / "Date" / "img" / "安装萌系界面UI.zip");
    const std::string before = game.resourceList();
    const ProgramRun declined = korvana({"--no", "look", "apply", "甲"});
    EXPECT_EQ(declined.exitStatus, 1);
    EXPECT_NE(declined.err.find("界面UI：安装萌系界面UI"), std::string::npos) << declined.err;
    EXPECT_EQ(game.resourceList(), before);
    const ProgramRun accepted = korvana({"--yes", "look", "apply", "甲"});
    EXPECT_EQ(accepted.exitStatus, 0) << accepted.err;
    EXPECT_EQ(programLines().find("kvui"), std::string::npos);
    EXPECT_NE(programLines().find("Korvana\\"), std::string::npos);
    EXPECT_EQ(korvana({"check"}).exitStatus, 0);
}

TEST_F(CliLook, NamesAreCheckedAndRenameAndDeleteSayWhatWentWrong) {
    ASSERT_EQ(korvana({"look", "save", "甲"}).exitStatus, 0);
    ASSERT_EQ(korvana({"look", "save", "乙"}).exitStatus, 0);
    struct Case {
        std::vector<std::string> command;
        int status;
        const char* said;  // on standard error
    };
    const Case cases[] = {
        {{"look", "save", "a/b"}, 1, "无效的方案名称"},
        {{"look", "save", "a\x01"}, 1, "无效的方案名称"},
        {{"look", "rename", "甲", "乙"}, 1, "已有名为“乙”的方案"},
        {{"look", "rename", "丙", "丁"}, 1, "没有名为“丙”的方案"},
        {{"--yes", "look", "delete", "丙"}, 1, "没有名为“丙”的方案"},
        {{"look", "apply", "丙"}, 1, "没有名为“丙”的方案"},
        {{"look", "show"}, 2, "缺少方案名称"},
        {{"look", "list", "extra"}, 2, "多余的参数"},
        {{"look", "paint", "甲"}, 2, "未知的子命令"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = korvana(c.command);
        EXPECT_EQ(run.exitStatus, c.status) << c.command[1];
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.command[1] << ": " << run.err;
    }
    EXPECT_EQ(korvana({"look", "rename", "甲", "丙"}).exitStatus, 0);
    EXPECT_EQ(korvana({"--yes", "look", "delete", "乙"}).exitStatus, 0);
    const ProgramRun listed = korvana({"look", "list"});
    EXPECT_NE(listed.out.find("丙"), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find("乙"), std::string::npos) << listed.out;
}

TEST_F(CliLook, AnApplyKilledAtAnyMomentIsRepairedToTheOldOrTheNewLook) {
    mountSet({{"mount", "界面美化", "安装萌系界面UI"}, {"library", "mount", "冰霜守卫.zip"}});
    ASSERT_EQ(korvana({"look", "save", "甲"}).exitStatus, 0);
    const std::string first = programLines();
    mountSet({{"restore", "界面美化"}, {"library", "unmount", "冰霜守卫.zip"}, {"library", "mount", "我的界面.zip"},
              {"mount", "载入边框", "白银变王者"}});
    ASSERT_EQ(korvana({"look", "save", "乙"}).exitStatus, 0);
    const std::string second = programLines();
    std::mt19937 random(2026);
    int landed = 0;
    for (int i = 0; i < 40; ++i) {
        const char* target = i % 2 == 0 ? "甲" : "乙";
        const pid_t pid = startKorvana(arguments({"look", "apply", target}));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        landed += WIFSIGNALED(status);
        const ProgramRun repaired = korvana({"--yes", "check", "--repair"});
        const std::string now = programLines();
        EXPECT_TRUE(now == first || now == second) << i << ": " << now << "\n" << repaired.out;
        EXPECT_EQ(korvana({"check"}).exitStatus, 0) << i;
        EXPECT_EQ(gameLines(), "Aatrox.zip\r\nYasuo.zip\r\n") << i;
    }
    std::printf("kills that landed while the look was applied: %d of 40\n", landed);
}

}  // namespace
}  // namespace korvana::test
