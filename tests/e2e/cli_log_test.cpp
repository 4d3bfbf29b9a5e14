// The operation log as the commands write it, and `korvana log`.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/log/log_file.h"
#include "support/game_fixture.h"
#include "support/run_program.h"
#include "support/zip_builder.h"

namespace korvana {
namespace {

using test::writeBytes;

// Each call of the helper starts the program anew with a state home chosen by the test, so the log
// can be aimed at a usable folder, a link or a plain file while the game folder stays the same.
class CliLog : public ::testing::Test {
protected:
    // The options go in front of the test's own arguments. WINEPREFIX names a path that these
    // tests do not create, so a Wine prefix of the person running them plays no part.
    test::ProgramRun korvana(std::vector<std::string> arguments, const std::filesystem::path& stateHome) {
        arguments.insert(arguments.begin(),
                         {"--config", (game.temp() / "config.ini").string(), "--game", game.root().string()});
        return test::runKorvana(arguments, {"WINEPREFIX=" + (game.temp() / "no-prefix").string(),
                                            "XDG_STATE_HOME=" + stateHome.string()});
    }
    // Matches only runs given temp/state as state home; a test that passes another one must not
    // look here.
    std::filesystem::path log() const { return game.temp() / "state" / "korvana" / "korvana.log"; }
    test::GameFolderFixture game;
};

// Splits a log line at its tabs. An empty field between two tabs is kept, which the check-update
// case needs: its arguments are empty and the line must still give five parts. An empty field
// after the last tab would be dropped.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> parts;
    std::istringstream in(line);
    for (std::string part; std::getline(in, part, '\t');) parts.push_back(part);
    return parts;
}

TEST_F(CliLog, EveryCommandThatChangesTheFolderOrAsksTheNetworkWritesOneLine) {
    writeBytes(game / "Date" / "zrbk" / "白银变王者.zip", "border");
    test::writeZip(game.temp() / "in" / "my pack.zip", {{"ui/a.png", "png"}});
    struct Case {
        std::vector<std::string> args;
        std::string operation;  // empty: no line
        std::string arguments;
        std::string result;
    };
    // The space in the file name matters: the log is expected to put quotes around such an
    // argument, while arguments without a space are joined bare.
    const std::string added = (game.temp() / "in" / "my pack.zip").string();
    // The rows share one game folder and one log and run in this order: restore near the end
    // undoes the mount of the first row. Rows with an empty operation only read.
    const Case cases[] = {
        {{"mount", "载入边框", "白银变王者"}, "mount", "载入边框 白银变王者", "成功"},
        {{"status"}, "", "", ""},
        {{"items", "载入边框"}, "", "", ""},
        {{"library", "add", added}, "library add", "\"" + added + "\"", "成功"},
        {{"library"}, "", "", ""},
        // A failure told without a notice gives its reason too, escaped as the line is.
        {{"library", "mount", "nothing.zip"}, "library mount", "nothing.zip",
         "失败（退出码 1）：列表中没有“nothing.zip”（korvana library 列出所有美化包）"},
        {{"mount", "载入边框", "无\x1b[2J"}, "mount", "载入边框 无\\x1b[2J",
         "失败（退出码 2）：分类“载入边框”中没有“无\\x1b[2J”（korvana items 载入边框 列出所有项）"},
        {{"check-update"}, "check-update", "", "失败（退出码 1）：未设置网络地址：更新公告（config.ini [网络]）"},
        {{"--yes", "restore", "载入边框"}, "restore", "载入边框", "成功"},
        {{"check"}, "", "", ""},
        {{"--yes", "check", "--repair"}, "check", "--repair", "成功"},
    };
    // Running total of lines the log should hold. The first mount makes it 1, status and items
    // leave it at 1, library add makes it 2, so both a missing line and an extra one show at the
    // command that caused them.
    std::size_t lines = 0;
    for (const Case& c : cases) {
        const auto run = korvana(c.args, game.temp() / "state");
        // The limit of 100 is far above the seven lines this table can write, so the size is the
        // true count and not a cut-off one.
        const auto written = lastLogLines(log(), 100);
        if (c.operation.empty()) {
            EXPECT_EQ(written.size(), lines) << c.args[0];
            continue;
        }
        // An ASSERT and not an EXPECT, because back() on an empty vector below would be undefined.
        ASSERT_EQ(written.size(), ++lines) << c.args[0] << run.err;
        const auto parts = fields(written.back());
        ASSERT_EQ(parts.size(), 5u) << written.back();
        EXPECT_EQ(parts[1], c.operation);
        EXPECT_EQ(parts[2], c.arguments);
        EXPECT_EQ(parts[3], c.result) << run.err;
        // A stamp shaped like YYYY-MM-DD HH:MM:SS +hhmm passes: 19 characters up to the seconds, a
        // space at index 19, then five for the offset, 25 in all.
        EXPECT_TRUE(parts[0].size() == 25 && parts[0][4] == '-' && parts[0][19] == ' ') << parts[0];
        EXPECT_TRUE(parts[4].ends_with("s")) << parts[4];
    }
    // korvana log: the last lines, as many as asked.
    const auto shown = korvana({"log", "-n", "2"}, game.temp() / "state");
    EXPECT_EQ(shown.exitStatus, 0);
    // Read after the command ran: had `korvana log` written a line about itself, these two would
    // no longer be the two it showed.
    const auto written = lastLogLines(log(), 2);
    EXPECT_EQ(shown.out, written[0] + "\n" + written[1] + "\n");
    EXPECT_EQ(korvana({"log", "-n", "zwei"}, game.temp() / "state").exitStatus, 2);
}

// The log's folder replaced by a link (the state folder is anyone's of the user's programs to
// write): its target is neither written nor made private, and `korvana log` does not show it.
TEST_F(CliLog, ALinkInPlaceOfTheLogFolderIsNotFollowed) {
    writeBytes(game / "Date" / "zrbk" / "白银变王者.zip", "border");
    const auto target = game.temp() / "elsewhere";
    writeBytes(target / "korvana.log", "not the log\n");
    // The read bit for others is the tell-tale: making the log folder private through the link
    // would clear it on the target.
    std::filesystem::permissions(target, std::filesystem::perms::owner_all | std::filesystem::perms::others_read);
    std::filesystem::create_directories(game.temp() / "state");
    std::filesystem::create_directory_symlink(target, game.temp() / "state" / "korvana");
    const auto mounted = korvana({"mount", "载入边框", "白银变王者"}, game.temp() / "state");
    EXPECT_EQ(mounted.exitStatus, 0) << mounted.err;  // the log fails, the command does not
    EXPECT_EQ(test::readBytes(target / "korvana.log"), "not the log\n");
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::others_read);
    // Reading must refuse the link as well; it counts as an empty log, not as an error.
    const auto shown = korvana({"log"}, game.temp() / "state");
    EXPECT_EQ(shown.exitStatus, 0);
    EXPECT_EQ(shown.out, "");
    EXPECT_EQ(shown.err.find("not the log"), std::string::npos) << shown.err;
}

// A repair that leaves problems (the question to delete an orphan answered No) says which.
TEST_F(CliLog, ARepairThatLeavesProblemsNamesThem) {
    // The archives named in the fixture's resource list must exist, or they would count as
    // problems too and the expected count of 1 would be wrong.
    for (const char* archive : {"Aatrox.zip", "Yasuo.zip"}) writeBytes(game / "Game" / archive, "game archive");
    writeBytes(game / "Game" / "Korvana" / "stray.zip", "orphan");
    const auto run = korvana({"check", "--repair"}, game.temp() / "state");
    EXPECT_EQ(run.exitStatus, 1) << run.out;
    const auto written = lastLogLines(log(), 1);
    ASSERT_EQ(written.size(), 1u);
    const auto parts = fields(written.back());
    ASSERT_EQ(parts.size(), 5u) << written.back();
    EXPECT_TRUE(parts[3].starts_with("失败（退出码 1）：发现 1 个问题：")) << parts[3];
    EXPECT_NE(parts[3].find("stray.zip"), std::string::npos) << parts[3];
}

TEST_F(CliLog, ALogThatCannotBeWrittenFailsNoCommand) {
    writeBytes(game / "Date" / "zrbk" / "白银变王者.zip", "border");
    writeBytes(game.temp() / "not-a-folder", "x");
    // A plain file as state home: no korvana folder can be created below it, so opening the log
    // has to fail.
    const auto run = korvana({"mount", "载入边框", "白银变王者"}, game.temp() / "not-a-folder");
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "[提示：] 挂载完成\n");
    // Compared whole, so a complaint about the log on standard error would fail the test; the
    // notice about the missing settings file is all that may appear.
    EXPECT_EQ(run.err, "配置文件不存在：" + (game.temp() / "config.ini").string() + "（按没有设置处理，不会创建）\n");
    EXPECT_NE(game.resourceList().find("Korvana\\zrbk.zip"), std::string::npos);
    const auto empty = korvana({"log"}, game.temp() / "not-a-folder");
    EXPECT_EQ(empty.exitStatus, 0);
    EXPECT_EQ(empty.out, "");
}

}  // namespace
}  // namespace korvana
