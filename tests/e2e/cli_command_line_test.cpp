// The command line as a new user meets it: folders given relatively, the save box, reset's two
// answers, contradictions, opening things without a desktop, adding what is no ZIP, help and
// version.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/restore.h"
#include "platform/text/codepage.h"
#include "support/game_fixture.h"
#include "support/run_program.h"
#include "support/zip_builder.h"

namespace korvana {
namespace {

using test::GameFolderFixture;
using test::ProgramRun;
using test::readBytes;
using test::writeBytes;
using test::zipHolding;

using test::contains;

// Runs the real program with an environment of the test's own, so that the developer's Wine
// prefix, saved settings and desktop cannot change a result. The tests compare exit status, output
// and the files left behind. Status 2 stands for a command line that is refused, status 1 for a
// command that was understood but failed.
class CliCommandLine : public ::testing::Test {
protected:
    // No Wine prefix, no desktop, a home and a config.ini of the test's own.
    std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> variables{"WINEPREFIX=" + (game.temp() / "no-prefix").string(),
                                           "HOME=" + game.temp().path().string(),
                                           "XDG_CONFIG_HOME=" + (game.temp() / "xdg").string(),
                                           "DISPLAY=",
                                           "WAYLAND_DISPLAY="};
        // The extra variables come last because they must win over the ones above: DISPLAY=:99 has
        // to replace the empty DISPLAY in the tests of opening.
        variables.insert(variables.end(), extra.begin(), extra.end());
        return variables;
    }
    ProgramRun korvana(std::vector<std::string> args, const std::vector<std::string>& extraEnvironment = {},
                       const std::filesystem::path& workingFolder = {}) {
        // No --game is added at this level, so a test can give the folder in its own spelling or
        // leave it to the saved setting.
        args.insert(args.begin(), {"--config", config.string()});
        return test::runKorvana(args, environment(extraEnvironment), workingFolder);
    }
    // korvana --game (the fixture) args...
    ProgramRun onGame(std::vector<std::string> args, const std::vector<std::string>& extraEnvironment = {}) {
        args.insert(args.begin(), {"--game", game.root().string()});
        return korvana(args, extraEnvironment);
    }
    // config.ini is stored in GBK. A file that does not decode strictly turns into a marker text,
    // so the comparison fails with something readable.
    std::string configText() const { return gbkToUtf8Strict(readBytes(config)).value_or("<not GBK>"); }

    GameFolderFixture game;
    // The initialiser uses game, so this member must stay declared after it. The file is not
    // created: a test starts without any settings.
    std::filesystem::path config = game.temp() / "c.ini";
};

TEST_F(CliCommandLine, AFolderGivenRelativelyIsMadeAbsoluteWhereItEnters) {
    const std::string absolute = game.root().string();
    // All three spellings mean the same folder when seen from the temporary folder. The test makes
    // no folder named elsewhere, so the last one depends on the .. being resolved in the text of
    // the path.
    for (const std::string spelling : {"LOL", "./LOL/", "elsewhere/../LOL"}) {
        // The round before saved a path, which would otherwise still be there when this one
        // starts.
        std::filesystem::remove(config);
        auto run = korvana({"--game", spelling, "status"}, {}, game.temp().path());
        EXPECT_TRUE(contains(run.out, "游戏路径：" + absolute + "（来源：--game）")) << spelling << run.out;

        writeBytes(game / "Date/bg/载入佐助.zip", "pkg");
        // A command that deletes files shows that the relative folder is used for the work itself
        // and not just printed correctly.
        run = korvana({"--game", spelling, "--yes", "delete-packages"}, {}, game.temp().path());
        EXPECT_EQ(run.exitStatus, 0) << spelling << run.err;
        EXPECT_FALSE(std::filesystem::exists(game / "Date")) << spelling;

        run = korvana({"game-folder", spelling, "--save"}, {}, game.temp().path());
        EXPECT_EQ(run.exitStatus, 0) << spelling << run.err;
        EXPECT_TRUE(contains(configText(), "游戏路径=" + absolute + "\r\n")) << spelling << configText();
        // The stored path holds from any working folder.
        run = korvana({"status"}, {}, "/");
        EXPECT_TRUE(contains(run.out, "游戏路径：" + absolute + "（来源：保存的设置）")) << spelling << run.out;
    }
}

// Without a flag the command follows what config.ini says. If saving was on, the new folder
// replaces /old; if there was no file, the path is used but not stored. With --no-save the old
// path stays in the file and both switches drop to 0.
TEST_F(CliCommandLine, GameFolderKeepsTheSaveBoxAsConfigLeftIt) {
    // Two keys hold the save box, and the expected files show them changing together.
    const std::string saved = "[配置]\r\n游戏路径=/old\r\n是否保存有路径=1\r\n是否保存路径=1\r\n";
    const std::string root = game.root().string();
    struct Case {
        std::string before;  // config.ini, "" for none
        const char* flag;
        std::string after;
        const char* said;
    };
    const Case cases[] = {
        {"", nullptr, "[配置]\r\n是否保存有路径=0\r\n是否保存路径=0\r\n", "（未保存）"},
        {"", "--save", "[配置]\r\n游戏路径=" + root + "\r\n是否保存有路径=1\r\n是否保存路径=1\r\n", "（已保存）"},
        {saved, nullptr, "[配置]\r\n游戏路径=" + root + "\r\n是否保存有路径=1\r\n是否保存路径=1\r\n", "（已保存）"},
        {saved, "--no-save", "[配置]\r\n游戏路径=/old\r\n是否保存有路径=0\r\n是否保存路径=0\r\n", "（未保存）"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(config);
        // The text is written here in UTF-8 and must be turned into GBK, the encoding in which the
        // program keeps the file.
        if (!c.before.empty()) writeBytes(config, utf8ToGbkStrict(c.before).value());
        std::vector<std::string> args{"game-folder", root};
        if (c.flag) args.push_back(c.flag);
        const auto run = korvana(args);
        const std::string label = c.before.empty() ? "unsaved" : "saved";
        EXPECT_EQ(run.exitStatus, 0) << label << run.err;
        EXPECT_EQ(run.out, "游戏路径：" + root + c.said + "\n") << label;
        EXPECT_EQ(configText(), c.after) << label << " " << (c.flag ? c.flag : "");
    }
}

TEST_F(CliCommandLine, ResetTakesItsSecondAnswerFromAFlagOrTheTerminal) {
    // One line belongs to the game and one to the program, so the two ways of resetting give
    // different lists.
    const std::string list = "Aatrox.zip\r\nKorvana\\bg.zip\r\n";
    writeBytes(game / "Game/ClientZips.txt", list);
    // The flag --yes does not choose between the two ways. With no terminal to ask on, the command
    // is refused and the list stays untouched.
    auto run = onGame({"--yes", "reset"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_TRUE(contains(run.err, "reset 需要 --only-ours（只删除本程序在资源列表中的行）或 --all")) << run.err;
    EXPECT_EQ(game.resourceList(), list);

    // On a terminal --yes answers the first question only; the second is asked there.
    struct Case {
        const char* typed;
        std::string after;
    };
    // The second question is whether to remove just the program's lines. Answering y leaves the
    // Aatrox line; answering n replaces the whole list with the default one.
    for (const Case& c : {Case{"y\n", "Aatrox.zip\r\n"}, Case{"n\n", std::string(kDefaultResourceList)}}) {
        // The first answer's reset has already changed the list, so it is written anew for the
        // second.
        writeBytes(game / "Game/ClientZips.txt", list);
        run = test::runKorvanaOnTerminal(
            {"--config", config.string(), "--game", game.root().string(), "--yes", "reset"}, environment(), c.typed);
        EXPECT_EQ(run.exitStatus, 0) << c.typed << run.out;
        EXPECT_TRUE(contains(run.out, "--yes：是")) << run.out;
        EXPECT_TRUE(contains(run.out, "(y/n) ")) << run.out;
        EXPECT_EQ(game.resourceList(), c.after) << c.typed;
    }
}

TEST_F(CliCommandLine, AWindowScaleThatIsNoScaleIsRefusedBeforeAnyWindow) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> environment;
        const char* said;
    };
    // The offscreen display lets the window start when nothing stops it first.
    const std::string offscreen = "SDL_VIDEODRIVER=offscreen";
    // A scale must lie from 1 to 4 in steps of 0.25: 5 and 0.75 are out of range, and 1.1 is in
    // range but off the step. The value is refused even for status, which opens no window, and a
    // repeated option is refused even when both values agree. The environment variable is held to
    // the same rule.
    const Case cases[] = {
        {{"--scale", "5"}, {offscreen}, "--scale 的值无效：“5”（应为 1 到 4 之间、以 0.25 为步长的数"},
        {{"--scale", "1.1"}, {offscreen}, "--scale 的值无效：“1.1”"},
        {{"--scale", "0.75", "status"}, {}, "--scale 的值无效：“0.75”"},
        {{"--scale", "zwei"}, {offscreen}, "--scale 的值无效：“zwei”"},
        {{"--scale", "2", "--scale", "2"}, {offscreen}, "--scale 只能给出一次"},
        {{"--scale"}, {offscreen}, "--scale 后面缺少参数"},
        {{}, {offscreen, "KORVANA_SCALE=huge"}, "KORVANA_SCALE 的值无效：“huge”"},
    };
    for (const Case& c : cases) {
        const auto run = onGame(c.args, c.environment);
        EXPECT_EQ(run.exitStatus, 2) << c.said << ": " << run.err;
        EXPECT_TRUE(contains(run.err, c.said)) << c.said << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.said;
    }
}

TEST_F(CliCommandLine, AWordWithASlashOrEndingInZipIsAFileForTheWindow) {
    // A slash anywhere or the ending .zip, in any letter case, makes a word a file. So status.zip
    // is a file although status is a command, while notes.txt and zip have neither mark and are
    // read as commands.
    const struct {
        std::string word;
        bool window;  // else a command
    } cases[] = {
        {"pack.zip", true},     {"PACK.ZIP", true},        {"./notes.txt", true},
        {"/tmp/a b.zip", true}, {"notes.txt", false},      {"zip", false},
        {"status.zip", true},   {"library", false},
    };
    for (const auto& c : cases) {
        // Without a display the window says so before it looks at the files.
        const ProgramRun run = onGame({c.word});
        if (c.window) {
            EXPECT_EQ(run.exitStatus, 1) << c.word << run.err;
            EXPECT_TRUE(contains(run.err, "找不到显示器")) << c.word << run.err;
        } else {
            // An unknown command and a working one end with different statuses, so the test just
            // rules out 1, the status of the window that found no display.
            EXPECT_NE(run.exitStatus, 1) << c.word << run.err;
            EXPECT_FALSE(contains(run.err, "找不到显示器")) << c.word << run.err;
        }
    }
}

TEST_F(CliCommandLine, ContradictionsAreRefused) {
    const std::string root = game.root().string();
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    // Each pair is refused as a whole, with no rule that the first or the last option wins.
    const Case cases[] = {
        {{"--yes", "--no", "--game", root, "--yes", "delete-packages"}, "--yes 和 --no 不能同时使用"},
        {{"--game", root, "--game", "/elsewhere", "status"}, "--game 只能给出一次"},
        {{"--config", "a.ini", "--config", "b.ini", "status"}, "--config 只能给出一次"},
        {{"game-folder", root, "--save", "--no-save"}, "--save 和 --no-save 不能同时使用"},
        {{"--game", root, "--yes", "reset", "--only-ours", "--all"}, "--only-ours 和 --all 不能同时使用"},
        {{"--demo", "--game", root, "status"}, "--demo 和 --game 不能同时使用"},
    };
    // The package is bait: if --yes had won over --no in the first case, it would be gone.
    writeBytes(game / "Date/bg/载入佐助.zip", "pkg");
    for (const Case& c : cases) {
        // The helpers are bypassed because they add --config and --game themselves, which would
        // create repeats the cases do not mean.
        const auto run = test::runKorvana(c.args, environment());
        EXPECT_EQ(run.exitStatus, 2) << c.said;
        EXPECT_TRUE(contains(run.err, c.said)) << c.said << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.said;
    }
    EXPECT_TRUE(std::filesystem::exists(game / "Date/bg/载入佐助.zip"));
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nYasuo.zip\r\n");
    EXPECT_FALSE(std::filesystem::exists(config));
    EXPECT_FALSE(std::filesystem::exists(game.temp() / ".local/share/korvana"));  // no demo folder made
}

TEST_F(CliCommandLine, OpeningSaysWhatWasOpenedOrWhyNothingWas) {
    writeBytes(game.temp() / "in/a.zip", zipHolding("a"));
    ASSERT_EQ(onGame({"library", "add", (game.temp() / "in/a.zip").string()}).exitStatus, 0);
    const auto bin = game.temp() / "bin";
    std::filesystem::create_directories(bin);
    // The PATH holds this one folder, so an xdg-open installed on the machine cannot be found and
    // started by the test.
    const std::string onlyBin = "PATH=" + bin.string();
    const auto opener = bin / "xdg-open";
    // The export goes to the Desktop folder under HOME, which the test's environment points at the
    // temporary folder.
    const std::string exportFolder = (game.temp() / "Desktop/导出数据").string();

    struct Command {
        std::vector<std::string> args;
        std::string target;
        std::string done;  // what the command did before opening, "" for nothing
    };
    const Command commands[] = {
        {{"library", "open-list"}, (game / "Game/ClientZips.txt").string(), ""},
        {{"library", "export", "a.zip"}, exportFolder, "已导出：" + exportFolder + "/a.zip\n"},
    };
    struct Desktop {
        std::vector<std::string> environment;
        bool withOpener;
        const char* why;  // nullptr: opened
    };
    // The three cases are an opener without a display, a display without an opener, and both
    // together. Either DISPLAY or WAYLAND_DISPLAY is enough to count as a desktop.
    const Desktop desktops[] = {
        {{onlyBin}, true, "没有图形桌面（DISPLAY 和 WAYLAND_DISPLAY 都没有设置）"},
        {{onlyBin, "DISPLAY=:99"}, false, "找不到 xdg-open"},
        {{onlyBin, "WAYLAND_DISPLAY=wayland-0"}, true, nullptr},
    };
    for (const Desktop& desktop : desktops) {
        std::filesystem::remove(opener);
        std::filesystem::remove(bin / "xdg-open.opened");
        if (desktop.withOpener) {
            writeBytes(opener, "#!/bin/sh\necho \"$1\" >> \"$0.opened\"\n");
            // A file just written is not executable, and the opener has to be one that can be run.
            std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        }
        std::string opened;
        for (const Command& command : commands) {
            // The export is repeated for each desktop and is expected to report the same a.zip
            // every time, so an earlier copy in the folder does not change the name.
            const auto run = onGame(command.args, desktop.environment);
            const std::string label = command.args[1] + " " + desktop.environment.back();
            // An export is done once the copy is: a folder that cannot be opened fails nothing.
            if (!command.done.empty()) {
                EXPECT_TRUE(run.out.starts_with(command.done)) << label << run.out;
            }
            // Opening is the whole purpose of open-list, so there its failure gives status 1 and a
            // reason. For the export it is an extra, and the output must hold nothing beyond the
            // line about the copy.
            if (desktop.why && !command.done.empty()) {
                EXPECT_EQ(run.exitStatus, 0) << label << run.err;
                EXPECT_EQ(run.out, command.done) << label;
            } else if (desktop.why) {
                EXPECT_EQ(run.exitStatus, 1) << label;
                EXPECT_TRUE(contains(run.err, "无法打开“" + command.target + "”：" + desktop.why)) << label << run.err;
            } else {
                EXPECT_EQ(run.exitStatus, 0) << label << run.err;
                EXPECT_TRUE(contains(run.out, "[打开] " + command.target + "\n")) << label << run.out;
                opened += command.target + "\n";
            }
        }
        // The stand-in runs detached: give it a moment to leave its mark.
        for (int i = 0; i < 100 && readBytes(bin / "xdg-open.opened").size() < opened.size(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // When nothing was to be opened, the expected text is empty and the wait above ends at
        // once. Otherwise it lasts at most 100 times 20 ms, 2 seconds, and the file must name the
        // targets in the order of the commands.
        if (!desktop.why) EXPECT_EQ(readBytes(bin / "xdg-open.opened"), opened);
        else EXPECT_FALSE(std::filesystem::exists(bin / "xdg-open.opened"));
    }
    EXPECT_EQ(readBytes(game.temp() / "Desktop/导出数据/a.zip"), zipHolding("a"));

    // No notice page is configured: the setting is named.
    const auto run = onGame({"download-page", "full"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(contains(run.err, "未设置网络地址：更新公告（config.ini [网络]）")) << run.err;
}

TEST_F(CliCommandLine, AddingRefusesWhatIsNotAReadableZip) {
    const std::string zip = zipHolding("data");
    struct Case {
        const char* file;
        std::string content;
        const char* reason = "不是有效的 ZIP 文件";
    };
    // The name ending in .zip must not decide; the content does. The length 8 keeps the NUL that
    // ends the RAR signature. Cutting 10 bytes from a good archive damages the end record, which
    // takes at least 22 bytes, while the start still looks like a ZIP, so the message speaks of
    // damage instead.
    const Case refused[] = {
        {"notes.zip", "plain text, not an archive\n"},
        {"skin.zip", std::string("Rar!\x1a\x07\x01\x00", 8) + "a rar archive"},
        {"half.zip", zip.substr(0, zip.size() - 10), "美化包已损坏"},
    };
    for (const Case& c : refused) {
        writeBytes(game.temp() / "in" / c.file, c.content);
        const auto run = onGame({"library", "add", (game.temp() / "in" / c.file).string()});
        EXPECT_EQ(run.exitStatus, 1) << c.file;
        // The whole error output is compared, including the notice that config.ini does not exist,
        // so any further message would fail the test.
        EXPECT_EQ(run.err, "配置文件不存在：" + config.string() + "（按没有设置处理，不会创建）\n[提示：] 添加失败：" +
                               c.reason + "\n")
            << c.file;
    }
    EXPECT_TRUE(contains(onGame({"library"}).out, "（没有美化包）"));
    // A refused package must leave no trace: not even the library's folder is created.
    EXPECT_FALSE(std::filesystem::exists(game / "Date/add"));

    // The same bytes, uncut, are accepted, so it was the missing end that got half.zip refused.
    writeBytes(game.temp() / "in/good.zip", zip);
    EXPECT_EQ(onGame({"library", "add", (game.temp() / "in/good.zip").string()}).exitStatus, 0);
    EXPECT_TRUE(contains(onGame({"library"}).out, " 1. good.zip | 未挂载"));
}

TEST_F(CliCommandLine, VersionAndHelp) {
    auto run = korvana({"--version"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "korvana 1.4.5修复\n");

    run = korvana({"--help"});
    EXPECT_EQ(run.exitStatus, 0);
    // The line break, the two spaces and the space after the name make sure that the command has
    // its own line in the list and is not just mentioned in a description.
    for (const char* command : {"status", "game-folder", "launch", "mount", "reset", "library", "download-page", "query"})
        EXPECT_TRUE(contains(run.out, "\n  " + std::string(command) + " ")) << command << run.out;

    // Both ways of asking for help on a command must print exactly the same text.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"help", "mount"}, {"mount", "--help"}}) {
        run = korvana(args);
        EXPECT_EQ(run.exitStatus, 0) << args[0];
        EXPECT_EQ(run.out,
                  "用法：korvana [--game 文件夹|--demo|--demo-reset] [--config 文件] [--yes|--no] mount 分类 项  "
                  "挂载（或解压）分类中的这一项\n")
            << args[0];
    }
    // Asking for help on a command that does not exist is a usage error, not a reason to print the
    // general help with status 0.
    run = korvana({"help", "nonsense"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_TRUE(contains(run.err, "未知命令：nonsense")) << run.err;
}

}  // namespace
}  // namespace korvana
