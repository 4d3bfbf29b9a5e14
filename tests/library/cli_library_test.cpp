// korvana library ...: the commands run on a fixture game folder, as a user would type them.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "platform/text/codepage.h"
#include "support/game_fixture.h"
#include "support/run_program.h"
#include "support/zip_builder.h"

namespace korvana {
namespace {

using test::GameFolderFixture;
using test::readBytes;
using test::writeBytes;
using test::zipHolding;

// Each call of run() passes only arguments and an environment, so what one command leaves for the
// next has to be in the files under game. The tests judge a command by its exit status, by which
// stream a message went to, and by those files. Status 0 stands for done, 1 for a request that was
// refused or failed, 2 for a command line that makes no sense.
class CliLibrary : public ::testing::Test {
protected:
    // The fixture's options go in front of the caller's, so a test can still put global options
    // such as --yes before the command. The vector is taken by value, so the caller's copy stays
    // as it was.
    test::ProgramRun run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--game", game.root().string(), "--config", (game.temp() / "c.ini").string()});
        // Home, settings and Wine folders all point into the temp folder and both display
        // variables are empty, so the outcome does not depend on the machine the test runs on. The
        // export test finds its Desktop folder under temp for the same reason.
        return test::runKorvana(args, {"WINEPREFIX=" + (game.temp() / "no-prefix").string(),
                                       "HOME=" + game.temp().path().string(), "DISPLAY=", "WAYLAND_DISPLAY=",
                                       "XDG_CONFIG_HOME=" + (game.temp() / "xdg").string()});
    }
    // The index is GBK on disk, while the literals here are UTF-8. Bytes that do not decode become
    // a marker text, which then shows up in the failure message.
    std::string index() const { return gbkToUtf8Strict(readBytes(game / "Date/add/add.ini")).value_or("<not GBK>"); }

    GameFolderFixture game;
};

// The steps depend on each other: added, mounted, refused while mounted, unmounted, assigned,
// mounted through its category, restored, exported, deleted. Moving one changes the state that the
// later ones start from.
TEST_F(CliLibrary, AWholeLifeOfAPackage) {
    std::filesystem::create_directories(game / "Date/bg");
    writeBytes(game.temp() / "in/蓝色界面.zip", zipHolding("pk"));

    auto r = run({"library", "add", (game.temp() / "in/蓝色界面.zip").string()});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    r = run({"library"});
    EXPECT_NE(r.out.find("挂载项名称 | 挂载状态 | 美化项 | 备注时间"), std::string::npos) << r.out;
    // A new package has neither label nor note time, so the last two columns are empty and the row
    // ends in a bar and one space.
    EXPECT_NE(r.out.find(" 1. 蓝色界面.zip | 未挂载 |  | \n"), std::string::npos) << r.out;

    r = run({"library", "mount", "蓝色界面.zip"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.out.find("[提示：] 挂载完成"), std::string::npos) << r.out;
    // The mounted copy gets a generated name that begins with the pinyin of 蓝色界面. Only that
    // beginning is compared, because the rest differs from run to run.
    EXPECT_NE(game.resourceList().find("Korvana\\lansejiemian"), std::string::npos);

    // A refusal did nothing: it is an error.
    r = run({"library", "assign", "蓝色界面.zip", "载入背景"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("[无效] 该美化项已挂载，请卸载后再进行此操作！"), std::string::npos) << r.err;
    r = run({"library", "unmount", "蓝色界面.zip"});
    EXPECT_NE(r.out.find("[提示：] 卸载完成"), std::string::npos) << r.out;
    // Unmounting must leave exactly the game's own two lines, with no blank line where the
    // package's line had been.
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nYasuo.zip\r\n");
    r = run({"library", "assign", "蓝色界面.zip", "添加到载入背景"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(readBytes(game / "Date/bg/蓝色界面.zip"), zipHolding("pk"));

    // Every later command sees the assigned item in its category.
    r = run({"items", "载入背景"});
    // The category lists the item without its .zip ending, and the mount command below takes that
    // shorter name.
    EXPECT_NE(r.out.find("1. 蓝色界面  美化包：有"), std::string::npos) << r.out;
    r = run({"mount", "载入背景", "蓝色界面"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // A category mounts under a fixed file name, here bg.zip, unlike a library package with its
    // generated name.
    EXPECT_EQ(readBytes(game / "Game/Korvana/bg.zip"), zipHolding("pk"));
    r = run({"restore", "载入背景"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nYasuo.zip\r\n");

    // Exported: a success, though without a desktop the folder cannot be shown.
    r = run({"library", "export", "蓝色界面.zip"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.out.find("已导出：" + (game.temp() / "Desktop/导出数据/蓝色界面.zip").string()), std::string::npos)
        << r.out;
    EXPECT_EQ(readBytes(game.temp() / "Desktop/导出数据/蓝色界面.zip"), zipHolding("pk"));

    r = run({"library", "delete", "蓝色界面.zip"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // The package is still assigned at this point. Both messages are searched as one string, so
    // they must come directly after each other and in this order.
    EXPECT_NE(r.out.find("[提示：] 挂载完成\n[提示：] 卸载完成，重启软件后生效"), std::string::npos) << r.out;
    EXPECT_NE(index().find("[n]\r\nn=0\r\n"), std::string::npos) << index();
    EXPECT_FALSE(std::filesystem::exists(game / "Date/add/蓝色界面.zip"));
}

// Covers how a question is answered without a terminal, and how the exit status tells a failed
// request from a wrong command line.
TEST_F(CliLibrary, QuestionsAnswersAndErrors) {
    writeBytes(game.temp() / "a.zip", zipHolding("a"));
    ASSERT_EQ(run({"library", "add", (game.temp() / "a.zip").string()}).exitStatus, 0);

    auto r = run({"library", "delete", "a.zip"});  // no terminal: "否"; questions go to stderr
    EXPECT_NE(r.err.find("该项目未挂载，强制卸载将会出现不可预料的错误，是否继续？"), std::string::npos) << r.err;
    // An unanswered question counts as a refusal: status 1, and the file is still in the library.
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_TRUE(std::filesystem::exists(game / "Date/add/a.zip"));
    r = run({"--yes", "library", "delete", "a.zip"});
    // The automatic answer is written to stderr beside the question, so stdout holds only results.
    EXPECT_NE(r.err.find("--yes：是"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("[提示：] 卸载完成"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(game / "Date/add/a.zip"));

    // The entry went with the file, so the name is now unknown to the library.
    r = run({"library", "mount", "a.zip"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("列表中没有“a.zip”"), std::string::npos) << r.err;

    writeBytes(game.temp() / "b.zip", zipHolding("b"));
    ASSERT_EQ(run({"library", "add", (game.temp() / "b.zip").string()}).exitStatus, 0);
    // Only the file goes and the index still lists b.zip. The name is therefore found and the
    // mount itself fails, with another message than for an unknown name.
    std::filesystem::remove(game / "Date/add/b.zip");
    r = run({"library", "mount", "b.zip"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("[提示：] 挂载失败："), std::string::npos) << r.err;

    // A category that cannot be assigned to is treated like an unknown subcommand: both are status
    // 2, not the 1 of a request that failed.
    EXPECT_EQ(run({"library", "assign", "b.zip", "英雄皮肤"}).exitStatus, 2);
    EXPECT_EQ(run({"library", "frobnicate"}).exitStatus, 2);

    // b.zip is still listed without its file here. After the repair the library is empty.
    r = run({"library", "repair"});
    EXPECT_NE(r.out.find("[此命令重启软件后生效] 修复完成"), std::string::npos) << r.out;
    EXPECT_NE(run({"library"}).out.find("（没有美化包）"), std::string::npos);
}

TEST_F(CliLibrary, AboutTextsUseTheContactSettings) {
    // This is the file that run() passes as --config, so it has to be written before the command
    // starts. It is GBK, like the index.
    writeBytes(game.temp() / "c.ini", utf8ToGbkStrict("[联系]\r\n作者=某人\r\n投稿邮箱=bg@example.org\r\n").value());
    auto r = run({"about", "author"});
    EXPECT_NE(r.out.find("[Korvana] By：某人"), std::string::npos) << r.out;
    r = run({"about", "submit-background"});
    EXPECT_NE(r.out.find("          bg@example.org \n"), std::string::npos) << r.out;
}

TEST_F(CliLibrary, NamesOfOurFilesAndControlCharactersAreRefusedAndRefusalsAreErrors) {
    writeBytes(game.temp() / "in/good.zip", zipHolding("good"));
    ASSERT_EQ(run({"library", "add", (game.temp() / "in/good.zip").string()}).exitStatus, 0);
    // The index with one good package in it. Each refused add has to leave this text exactly as it
    // is.
    const std::string indexBefore = index();
    struct Case {
        const char* name;
        const char* reason;
    };
    // The second field is a piece of text the error must contain. ADD.INI expects the reason of
    // add.ini, which shows that case does not matter. The third name has the shape of the
    // program's own temporaries, and the last carries control characters that a terminal would act
    // on if they were printed.
    const Case cases[] = {
        {"add.ini", "add.ini"},
        {"ADD.INI", "add.ini"},
        {"x.korvana-999999-0.tmp", "临时文件"},
        {"\x1b]0;pwned\x07.zip", "控制字符"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        writeBytes(game.temp() / "in" / c.name, zipHolding("package"));
        const auto r = run({"library", "add", (game.temp() / "in" / c.name).string()});
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_NE(r.err.find("添加失败："), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(index(), indexBefore);
    }
    EXPECT_EQ(readBytes(game / "Date/add/good.zip"), zipHolding("good"));

    // The same package twice: said to be there, nothing changed.
    const auto twice = run({"library", "add", (game.temp() / "in/good.zip").string()});
    // Same name and same bytes is no duplicate to ask about: the command succeeds, and the message
    // goes to stdout.
    EXPECT_EQ(twice.exitStatus, 0) << twice.err;
    EXPECT_NE(twice.out.find("美化包库中已有这个美化包（内容相同）：good.zip"), std::string::npos) << twice.out;
    EXPECT_EQ(index(), indexBefore);
    EXPECT_EQ(run({"library", "mount", "missing.zip"}).exitStatus, 1);
}

TEST_F(CliLibrary, AddingAPackageAgainReplacesItOnlyWhenAgreed) {
    // The two sources lie in different folders, in and new, because they need the same file name
    // with different content.
    writeBytes(game.temp() / "in/皮肤.zip", zipHolding("first"));
    ASSERT_EQ(run({"library", "add", (game.temp() / "in/皮肤.zip").string()}).exitStatus, 0);
    // The stamp and the mount put a note time and a mounted state into the index, so the
    // comparisons below can show that replacing the package loses neither.
    ASSERT_EQ(run({"library", "stamp", "皮肤.zip"}).exitStatus, 0);
    ASSERT_EQ(run({"library", "mount", "皮肤.zip"}).exitStatus, 0);
    const std::string indexBefore = index();
    const std::string entry = game.resourceList().substr(game.resourceList().rfind("Korvana\\"));
    // A backslash is no path separator here, so the entry is cut by hand: Korvana\x.zip becomes
    // Game, then Korvana, then x.zip.
    const auto mountedCopy = game / "Game" / entry.substr(0, entry.find('\\')) / entry.substr(entry.find('\\') + 1);
    ASSERT_EQ(readBytes(mountedCopy), zipHolding("first"));

    writeBytes(game.temp() / "new/皮肤.zip", zipHolding("second"));
    struct Case {
        std::vector<std::string> options;
        int exitStatus;
        const char* said;
        const char* content;
    };
    // The order matters: both refusals expect the first content, and only the last case replaces
    // it. With --yes moved up, the refusals would find the second content.
    const Case cases[] = {
        {{}, 1, "（无终端输入，按“否”处理）\n[出现重复] 请勿添加重复文件！", "first"},
        {{"--no"}, 1, "--no：否\n[出现重复] 请勿添加重复文件！", "first"},
        {{"--yes"}, 0, "--yes：是", "second"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"library", "add", (game.temp() / "new/皮肤.zip").string()});
        const auto r = run(args);
        EXPECT_EQ(r.exitStatus, c.exitStatus) << r.err;
        EXPECT_NE(r.err.find("[出现重复] 替换已有的美化包？\n  皮肤.zip\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(readBytes(game / "Date/add/皮肤.zip"), zipHolding(c.content));
        // The game reads the mounted copy: it holds what the library holds.
        EXPECT_EQ(readBytes(mountedCopy), zipHolding(c.content));
        // This holds after the replacement too: the entry keeps its stored name, its state and its
        // stamp.
        EXPECT_EQ(index(), indexBefore);
    }
    // The final 2 is the first digit of the stamp's year. The rest of the time changes with each
    // run.
    EXPECT_NE(run({"library"}).out.find(" 1. 皮肤.zip | 已挂载 |  | 2"), std::string::npos);
}

TEST_F(CliLibrary, FilterListsPackagesByPartOfTheNameOrByPinyin) {
    for (const char* name : {"冰霜守卫.zip", "星空载入背景.zip", "Skin1.zip"}) {
        writeBytes(game.temp() / "in" / name, zipHolding(name));
        ASSERT_EQ(run({"library", "add", (game.temp() / "in" / name).string()}).exitStatus, 0);
    }
    struct Case {
        const char* filter;
        std::vector<std::string> rows;  // as listed, with their numbers in the whole list
    };
    // Pinyin matches by initials (bssw) or in full (BingShuang), from the start of the name. The
    // pinyin shouwei finds nothing, although 守卫 is in the first name, whereas plain text such as
    // 载入 may stand in the middle. Latin letters match in either case.
    const Case cases[] = {
        {"bssw", {" 1. 冰霜守卫.zip | 未挂载 |  | "}},
        {"BingShuang", {" 1. 冰霜守卫.zip | 未挂载 |  | "}},
        {"载入", {" 2. 星空载入背景.zip | 未挂载 |  | "}},
        {"SKIN", {" 3. Skin1.zip | 未挂载 |  | "}},
        {".zip", {" 1. 冰霜守卫.zip | 未挂载 |  | ", " 2. 星空载入背景.zip | 未挂载 |  | ", " 3. Skin1.zip | 未挂载 |  | "}},
        {"shouwei", {"    （没有与“shouwei”相符的美化包）"}},
    };
    for (const Case& c : cases) {
        const auto r = run({"library", "--filter", c.filter});
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        std::string expected = "    挂载项名称 | 挂载状态 | 美化项 | 备注时间\n";
        for (const std::string& row : c.rows) expected += row + "\n";
        // Heading and rows are searched as one string, so no unexpected row can stand before or
        // between them.
        EXPECT_NE(r.out.find(expected), std::string::npos) << c.filter << "\n" << r.out;
    }
    // The initials xk are the start of 星空载入背景, so this package must be the first in the array.
    const auto json = run({"library", "--json", "--filter", "xk"});
    EXPECT_EQ(json.exitStatus, 0) << json.err;
    EXPECT_NE(json.out.find("\"packages\":[{\"name\":\"星空载入背景.zip\""), std::string::npos) << json.out;
    EXPECT_EQ(json.out.find("冰霜"), std::string::npos) << json.out;

    // A filter without a value, one beside a subcommand and one given twice are all wrong command
    // lines, hence status 2.
    EXPECT_EQ(run({"library", "--filter"}).exitStatus, 2);
    const auto withSubcommand = run({"library", "mount", "Skin1.zip", "--filter", "s"});
    EXPECT_EQ(withSubcommand.exitStatus, 2);
    EXPECT_NE(withSubcommand.err.find("--filter 只用于列出美化包"), std::string::npos) << withSubcommand.err;
    EXPECT_EQ(run({"library", "--filter", "a", "--filter", "b"}).exitStatus, 2);
}

TEST_F(CliLibrary, AFifoOrASocketIsRefusedAtOnceAsNoRegularFile) {
    std::filesystem::create_directories(game.temp() / "in");
    const auto fifo = game.temp() / "in/fifo.zip";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto socketPath = game.temp() / "in/socket.zip";
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure starts zeroed and at most its size less one is copied, so the path keeps its
    // terminating zero. The bind below then creates the socket file at that path.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    for (const auto& file : {fifo, socketPath}) {
        // A FIFO opened for reading would wait for a writer for ever.
        const auto r = run({"library", "add", file.string()});
        EXPECT_EQ(r.exitStatus, 1) << file;
        EXPECT_NE(r.err.find("添加失败：不是普通文件"), std::string::npos) << r.err;
    }
    ::close(listening);
}

TEST_F(CliLibrary, ANameThatLooksLikeAnOptionIsGivenAfterTheDoubleDash) {
    writeBytes(game.temp() / "in/--yes.zip", zipHolding("odd"));
    // Here the name comes at the end of a path, so the argument does not start with dashes and
    // needs no separator. The mount below takes the bare name, which does.
    ASSERT_EQ(run({"library", "add", (game.temp() / "in/--yes.zip").string()}).exitStatus, 0);
    const auto r = run({"library", "mount", "--", "--yes.zip"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(game.resourceList().find("Korvana\\"), std::string::npos) << game.resourceList();
}

}  // namespace
}  // namespace korvana
