// What a script meets: the exit status (0 done, 1 refused, declined or failed, 2 usage), data on
// standard output, questions and errors on standard error, usage errors naming the command's own
// usage, and a --game folder checked before anything is written below it.
#include <gtest/gtest.h>

#include "support/game_fixture.h"
#include "support/run_program.h"
#include "support/zip_builder.h"

namespace korvana {
namespace {

using test::ProgramRun;
using test::writeBytes;

using test::contains;

// Every file below folder, relative, sorted.
std::vector<std::string> filesBelow(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    // Directories are listed along with files, so an empty folder counts too: that is why Game
    // stands beside readme.txt in the list expected of the plain folder further down.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files.push_back(std::filesystem::relative(entry.path(), folder).string());
    // Directory iteration has no fixed order, so without the sort two listings of an unchanged
    // folder could compare unequal.
    std::sort(files.begin(), files.end());
    return files;
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own game
// folder, settings and log. The steps inside one test share them.
class CliExitCodes : public ::testing::Test {
protected:
    ProgramRun korvana(std::vector<std::string> args) {
        // Global options go in front of the command, and the settings file is one that the fixture
        // does not create itself.
        args.insert(args.begin(), {"--config", (game.temp() / "c.ini").string()});
        // The variables point into the test's temporary folder, so the user's own settings, log
        // and Wine prefix stay out of it. Both display variables are set to nothing, so no desktop
        // session is announced to the program.
        return test::runKorvana(args, {"WINEPREFIX=" + (game.temp() / "no-prefix").string(),
                                       "HOME=" + game.temp().path().string(),
                                       "XDG_CONFIG_HOME=" + (game.temp() / "xdg").string(),
                                       "XDG_STATE_HOME=" + (game.temp() / "state").string(), "DISPLAY=",
                                       "WAYLAND_DISPLAY="});
    }
    ProgramRun onGame(std::vector<std::string> args) {
        // onGame({"status"}) ends up as --config c.ini --game ROOT status, since korvana() puts
        // its own option in front of this one.
        args.insert(args.begin(), {"--game", game.root().string()});
        return korvana(args);
    }
    // The result field of the last log line.
    std::string lastLogResult() {
        // This runs the program once more to read the log, so call it directly after the command
        // in question, before another one can add a line.
        const std::string line = korvana({"log", "-n", "1"}).out;
        std::vector<std::string> fields;
        std::size_t start = 0;
        // A field is kept only when a tab follows it; the text behind the last tab is dropped. A
        // line "a, b, c, d, e" parted by tabs gives four fields, and index 3 is "d".
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        // With fewer than four tabs the returned text begins with "<", so it cannot pass for one
        // of the results that the tests compare by their beginning.
        return fields.size() >= 4 ? fields[3] : "<no log line: " + line + ">";
    }

    test::GameFolderFixture game;
};

enum class Stream { Out, Err };

// One row of a test table: args serve both as the command to run and as the label of a failure.
struct Expected {
    std::vector<std::string> args;
    int status;
    Stream stream;     // where text is shown
    std::string text;  // a part of it
    // expectRun() does not look at this; the test that fills it in compares it itself. The default
    // lets the other rows stop after text.
    std::string logged = {};  // the log line's result, "" when not looked at
};

// Checks the status and that the text stands in one stream and not in the other. The text must not
// be empty, because an empty string is part of any output and the last check would then fail.
void expectRun(const ProgramRun& run, const Expected& e) {
    const std::string label = [&] {
        std::string joined;
        for (const std::string& a : e.args) joined += a + " ";
        return joined;
    }();
    EXPECT_EQ(run.exitStatus, e.status) << label << "\nout: " << run.out << "\nerr: " << run.err;
    const std::string& shown = e.stream == Stream::Out ? run.out : run.err;
    const std::string& other = e.stream == Stream::Out ? run.err : run.out;
    EXPECT_TRUE(contains(shown, e.text)) << label << "\nexpected: " << e.text << "\nin: " << shown;
    EXPECT_FALSE(contains(other, e.text)) << label << " shows it in the other stream too: " << other;
}

TEST_F(CliExitCodes, RefusalsAndDeclinedQuestionsExitOneOnStandardError) {
    test::writeZip(game.temp() / "in" / "a.zip", {{"ui/a.png", "png"}});
    writeBytes(game.temp() / "in" / "pic.jpg", "jpg");
    const std::string pic = (game.temp() / "in" / "pic.jpg").string();
    // The order of the rows matters, as each one works on what the earlier ones left. Unassign is
    // refused while a.zip has no category, succeeds after the assign to 界面UI, and is refused again
    // once that is undone. The picture row is refused for the missing category, although pic.jpg
    // holds no picture either: the category is what the message names.
    const Expected steps[] = {
        {{"library", "add", (game.temp() / "in" / "a.zip").string()}, 0, Stream::Out, "", "成功"},
        {{"library", "export", "a.zip"}, 0, Stream::Out,
         "已导出：" + (game.temp() / "Desktop/导出数据/a.zip").string() + "\n"},
        // Not mounted: the forced unmount is asked, and nobody is there to agree.
        {{"library", "unmount", "a.zip"}, 1, Stream::Err, "（无终端输入，按“否”处理）", "取消"},
        {{"--no", "library", "unmount", "a.zip"}, 1, Stream::Err, "强制卸载将会出现不可预料的错误，是否继续？\n--no：否",
         "取消"},
        {{"library", "unassign", "a.zip"}, 1, Stream::Err, "无效卸载，该美化不属于已添加美化项！", "失败（退出码 1）"},
        {{"library", "picture", "a.zip", pic}, 1, Stream::Err, "目标无归属美化项！"},
        {{"library", "assign", "a.zip", "界面UI"}, 0, Stream::Out, "", "成功"},
        {{"library", "assign", "a.zip", "载入边框"}, 1, Stream::Err, "目标已有归属"},
        {{"library", "mount", "a.zip"}, 1, Stream::Err, "目标已属于软件自添加美化项"},
        {{"library", "unmount", "a.zip"}, 1, Stream::Err, "目标已属于软件自添加美化项"},
        {{"library", "unassign", "a.zip"}, 0, Stream::Out, "卸载完成，重启软件后生效"},
        {{"library", "unassign", "a.zip"}, 1, Stream::Err, "无效卸载"},
        {{"--no", "delete-packages"}, 1, Stream::Err, "--no：否", "取消"},
    };
    for (const Expected& step : steps) {
        const ProgramRun run = onGame(step.args);
        // Rows with an empty text only have their exit status checked, since expectRun() cannot
        // take them.
        if (step.text.empty()) {
            EXPECT_EQ(run.exitStatus, step.status) << step.args[1] << run.err;
        } else {
            expectRun(run, step);
        }
        // Read inside the loop, while the step just run is still the last one logged.
        if (!step.logged.empty()) {
            EXPECT_TRUE(lastLogResult().starts_with(step.logged)) << step.args[1];
        }
    }
    // Neither the unassign steps nor the declined delete-packages may remove the stored package.
    EXPECT_TRUE(std::filesystem::exists(game / "Date" / "add" / "a.zip"));
    // A declined question leaves nothing on standard output: a script's data stays clean.
    EXPECT_EQ(onGame({"--no", "delete-packages"}).out, "");
}

TEST_F(CliExitCodes, UsageErrorsNameTheCommandsOwnUsage) {
    // The texts run up to the line break after the usage, so a usage line with anything added at
    // its end does not match.
    const Expected cases[] = {
        {{"status", "extra"}, 2, Stream::Err, "多余的参数：extra\n  用法：korvana status [--json]\n"},
        {{"check", "foo"}, 2, Stream::Err, "多余的参数：foo\n  用法：korvana check [--repair|--json]\n"},
        {{"categories", "x"}, 2, Stream::Err, "用法：korvana categories [--json]\n"},
        {{"reset", "--all", "x"}, 2, Stream::Err, "用法：korvana reset --only-ours|--all\n"},
        {{"library", "add"}, 2, Stream::Err, "缺少参数：文件\n  用法：korvana library add 文件\n"},
        {{"library", "assign", "a.zip"}, 2, Stream::Err, "缺少参数：美化项\n  用法：korvana library assign 名称 美化项\n"},
        {{"library", "picture"}, 2, Stream::Err, "缺少参数：名称 图片\n"},
        {{"library", "repair", "x"}, 2, Stream::Err, "多余的参数：x\n  用法：korvana library repair\n"},
        {{"library", "frob"}, 2, Stream::Err, "未知子命令：frob"},
        {{"--frob", "status"}, 2, Stream::Err, "未知选项：--frob"},
        {{"status", "--frob"}, 2, Stream::Err, "未知选项：--frob\n  用法：korvana status [--json]\n"},
    };
    for (const Expected& c : cases) {
        const ProgramRun run = onGame(c.args);
        expectRun(run, c);
        // Stricter than expectRun(), which only rules out the expected text there: a usage error
        // prints nothing at all on standard output.
        EXPECT_EQ(run.out, "") << c.args[0];
        // The command itself is known in these rows; the mistake lies in its arguments, its
        // subcommand or an option.
        EXPECT_FALSE(contains(run.err, "未知命令")) << c.args[0];
        // Not the whole library usage for one subcommand's mistake.
        if (c.args[0] == "library" && c.args[1] != "frob") {
            // The open-list line stands for the full library usage. The frob row is left out,
            // because an unknown subcommand has no usage of its own to show.
            EXPECT_FALSE(contains(run.err, "library open-list")) << run.err;
        }
    }
    // The rows include reset --all and library repair with one argument too many: the resource
    // list must still hold its two lines, so the arguments are checked before any work starts.
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nYasuo.zip\r\n");
}

TEST_F(CliExitCodes, GameOptionRefusesWhatIsNoGameFolderBeforeWritingThere) {
    const auto plain = game.temp() / "plain";
    // The folder has a Game folder inside, so a subfolder of that name alone must not be enough to
    // pass as a game.
    std::filesystem::create_directories(plain / "Game");
    writeBytes(plain / "readme.txt", "not a game");
    const auto missing = game.temp() / "missing";
    test::writeZip(game.temp() / "in" / "a.zip", {{"ui/a.png", "png"}});
    struct Case {
        std::filesystem::path folder;
        std::string said;
    };
    const Case folders[] = {
        {plain, "路径错误，不能识别！\n  " + plain.string() + "\n"},
        {missing, "游戏路径不存在：" + missing.string() + "\n"},
    };
    // Reading and writing commands are mixed on purpose of coverage: both folders meet all of
    // them. The two that delete carry --yes, so a declined question cannot be what stops them.
    const std::vector<std::vector<std::string>> commands = {
        {"status"},
        {"check"},
        {"check", "--repair"},
        {"items", "载入边框"},
        {"mount", "载入边框", "白银变王者"},
        {"library"},
        {"library", "add", (game.temp() / "in" / "a.zip").string()},
        {"--yes", "reset", "--all"},
        {"--yes", "delete-packages"},
    };
    for (const Case& c : folders) {
        for (const auto& command : commands) {
            std::vector<std::string> args{"--game", c.folder.string()};
            args.insert(args.end(), command.begin(), command.end());
            const ProgramRun run = korvana(args);
            expectRun(run, {args, 1, Stream::Err, c.said});
            // The user did give a folder, so the advice to set one first would mislead; the
            // message has to name the folder that was refused.
            EXPECT_FALSE(contains(run.err, "请先设置游戏路径")) << command[0] << run.err;
        }
    }
    // Looked at after all the commands have run, so a file or folder left by just one of them
    // shows up here.
    EXPECT_EQ(filesBelow(plain), (std::vector<std::string>{"Game", "readme.txt"}));
    EXPECT_FALSE(std::filesystem::exists(missing));
    // A game folder given the same way still works.
    EXPECT_EQ(onGame({"status"}).exitStatus, 0);
}

// A 1 × 1 BMP of 24 bits.
std::string tinyBmp() {
    std::string bmp = "BM";
    // Appends the lowest byte first, as BMP stores its numbers: 58 becomes 3A 00 00 00.
    const auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const auto le16 = [&](std::uint16_t v) {
        bmp += static_cast<char>(v & 0xFF);
        bmp += static_cast<char>(v >> 8);
    };
    // The sizes follow from the layout: 14 bytes of file header and 40 of info header put the
    // pixels at 54, and one padded row of 4 bytes makes 58.
    le32(58), le32(0), le32(54);                      // file size, reserved, pixel offset
    le32(40), le32(1), le32(1), le16(1), le16(24);    // info header: size, width, height, planes, bits
    // No compression, 4 bytes of pixel data, 2835 pixels per metre both ways (about 72 per inch),
    // and no palette.
    le32(0), le32(4), le32(2835), le32(2835), le32(0), le32(0);
    // The length is given because the literal starts with a zero byte and would otherwise end
    // there as an empty string. Pixels are stored blue, green, red, so FF in third place is red.
    bmp += std::string("\x00\x00\xff\x00", 4);       // one red pixel, the row padded to 4 bytes
    return bmp;
}

TEST_F(CliExitCodes, TextsSayWhatWasWrongWithAGivenFile) {
    test::writeZip(game.temp() / "in" / "a.zip", {{"ui/a.png", "png"}});
    ASSERT_EQ(onGame({"library", "add", (game.temp() / "in" / "a.zip").string()}).exitStatus, 0);
    // A package without a category is refused a picture for that reason, so the assign is needed
    // for the picture rows to reach the check of the file.
    ASSERT_EQ(onGame({"library", "assign", "a.zip", "界面UI"}).exitStatus, 0);
    const auto in = game.temp() / "in";
    // Three ways to be no usable picture: text under a picture's extension, a GIF signature with
    // nothing after it, and a format outside the four that the message lists.
    writeBytes(in / "notes.jpg", "plain text, not a picture\n");
    writeBytes(in / "header.gif", "GIF89a");
    // The explicit length keeps the zero bytes, which would otherwise cut the string off at once.
    writeBytes(in / "picture.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\0\0\0\xff", 21));
    writeBytes(in / "red.bmp", tinyBmp());
    const std::string notAPicture = "不是可用的 BMP、JPEG、PNG 或 GIF 图片：";
    // Taken after the add and the assign, so what those two wrote is already counted.
    const auto before = filesBelow(game.root());
    const Expected refused[] = {
        {{"library", "add", (in / "missing.zip").string()}, 1, Stream::Err, "文件不存在：" + (in / "missing.zip").string()},
        {{"library", "add", in.string()}, 1, Stream::Err, "不是文件：" + in.string()},
        {{"library", "picture", "a.zip", (in / "missing.jpg").string()}, 1, Stream::Err, "文件不存在："},
        {{"library", "picture", "a.zip", (in / "notes.jpg").string()}, 1, Stream::Err, notAPicture},
        {{"library", "picture", "a.zip", (in / "header.gif").string()}, 1, Stream::Err, notAPicture},
        {{"library", "picture", "a.zip", (in / "picture.tga").string()}, 1, Stream::Err, notAPicture},
    };
    for (const Expected& c : refused) {
        const ProgramRun run = onGame(c.args);
        expectRun(run, c);
        // A refused picture must not be explained in terms of packages.
        EXPECT_FALSE(contains(run.err, "ZIP")) << run.err;
    }
    EXPECT_EQ(filesBelow(game.root()), before);
    // The counterpart to the refusals: a real picture changes the same listing, which shows that
    // the comparison above would notice a stored file.
    const ProgramRun stored = onGame({"library", "picture", "a.zip", (in / "red.bmp").string()});
    EXPECT_EQ(stored.exitStatus, 0) << stored.err;
    EXPECT_NE(filesBelow(game.root()), before);
}

TEST_F(CliExitCodes, StatusWithoutAGameFolderSaysWhereItLooked) {
    const auto prefix = game.temp() / "no-prefix";
    // With drive_c the folder has the shape of a Wine prefix but holds no game, so the search has
    // a place to look in and still finds nothing.
    std::filesystem::create_directories(prefix / "drive_c");
    // Run through korvana() and not onGame(), as a --game option would spare the program the
    // search.
    const ProgramRun run = korvana({"status"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(contains(run.out, "查找过的 Wine 前缀：\n  " + prefix.string() + "（WINEPREFIX）\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "Lutris、Bottles、Heroic")) << run.out;
    EXPECT_TRUE(contains(run.err, "未能找到英雄联盟目录")) << run.err;
}

TEST_F(CliExitCodes, AMissingConfigFileIsSaidAndOnlyASavingCommandCreatesIt) {
    const auto config = game.temp() / "c.ini";
    const std::string said = "配置文件不存在：" + config.string();
    // The first element spells out its type because the list's type is deduced from it; the bare
    // braces after it give none.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"status"}, {"categories"}, {"library"}}) {
        const ProgramRun run = onGame(args);
        EXPECT_TRUE(contains(run.err, said + "（按没有设置处理，不会创建）\n")) << args[0] << run.err;
        // Checked after each command, so the next one again starts without the file.
        EXPECT_FALSE(std::filesystem::exists(config)) << args[0];
    }
    ProgramRun run = korvana({"game-folder", game.root().string(), "--save"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(contains(run.err, said + "（将创建）\n")) << run.err;
    EXPECT_TRUE(std::filesystem::exists(config));
    // The file exists by now, so the notice has to be gone.
    run = korvana({"status"});
    EXPECT_FALSE(contains(run.err, "配置文件不存在")) << run.err;
}

TEST_F(CliExitCodes, EveryCommandTakesEachNameOfACategory) {
    writeBytes(game / "Date" / "Img" / "安装萌系界面UI.zip", "pkg");
    const ProgramRun listed = korvana({"categories"});
    EXPECT_TRUE(contains(listed.out, "1  界面美化 / 界面UI（界面 美化）")) << listed.out;
    for (const std::string name : {"界面美化", "界面UI", "1"}) {
        const ProgramRun items = onGame({"items", name});
        EXPECT_EQ(items.exitStatus, 0) << name << items.err;
        EXPECT_TRUE(contains(items.out, "安装萌系界面UI  美化包：有")) << name << items.out;
        // The item is unknown but the category is not: the message gives the category's main name
        // whichever of the three forms was typed.
        const ProgramRun shown = onGame({"show", name, "不存在"});
        EXPECT_EQ(shown.exitStatus, 2) << name;
        EXPECT_TRUE(contains(shown.err, "分类“界面美化”中没有“不存在”")) << name << shown.err;
        // Nothing was mounted before, and restoring still counts as done.
        EXPECT_EQ(onGame({"restore", name}).exitStatus, 0) << name;
    }
    // A name has to match whole, so 界面 alone is refused. Of the nine categories the ninth is the
    // library, which has no items to list, and 10 lies past the end.
    for (const std::string name : {"英雄皮肤", "9", "10", "界面"}) EXPECT_EQ(onGame({"items", name}).exitStatus, 2) << name;

    test::writeZip(game.temp() / "in" / "a.zip", {{"ui/a.png", "png"}});
    ASSERT_EQ(onGame({"library", "add", (game.temp() / "in" / "a.zip").string()}).exitStatus, 0);
    for (const std::string name : {"界面美化", "界面UI", "1", "添加到界面UI"}) {
        const ProgramRun assigned = onGame({"library", "assign", "a.zip", name});
        EXPECT_EQ(assigned.exitStatus, 0) << name << assigned.err;
        EXPECT_TRUE(contains(onGame({"library"}).out, "界面UI")) << name;
        // Without this the next round's assign would be refused, because the package would already
        // have a category.
        EXPECT_EQ(onGame({"library", "unassign", "a.zip"}).exitStatus, 0) << name;
    }
    EXPECT_EQ(onGame({"library", "assign", "a.zip", "大厅修改"}).exitStatus, 2);
}

TEST_F(CliExitCodes, HelpOfACommandWithOptionsExplainsEachOption) {
    struct Case {
        const char* command;
        std::vector<std::string> explained;  // lines after the usage line
    };
    const Case cases[] = {
        {"reset", {"  --only-ours  第二个询问答“是”", "  --all  第二个询问答“否”"}},
        {"game-folder", {"  --save  ", "  --no-save  "}},
        {"check", {"  --repair  修复找到的问题", "  --json  "}},
        {"status", {"  --json  在标准输出上输出一个 JSON 文档"}},
        {"library", {"  --filter 文字  只列出名称含有这段文字", "  --json  "}},
    };
    for (const Case& c : cases) {
        const ProgramRun run = korvana({"help", c.command});
        EXPECT_EQ(run.exitStatus, 0) << c.command;
        EXPECT_TRUE(run.out.starts_with("用法：korvana ")) << run.out;
        EXPECT_TRUE(contains(run.out, "\n\n选项：\n")) << c.command << run.out;
        // The line break in front pins each text to the start of a line. The texts are only
        // beginnings, so the explanation after them may be reworded.
        for (const std::string& line : c.explained) EXPECT_TRUE(contains(run.out, "\n" + line)) << c.command << run.out;
    }
    // A command without options keeps its one line.
    const ProgramRun plain = korvana({"help", "launch"});
    EXPECT_EQ(std::count(plain.out.begin(), plain.out.end(), '\n'), 1) << plain.out;
}

}  // namespace
}  // namespace korvana
