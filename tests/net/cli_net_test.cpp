// The network commands of the command-line front end, run as a program against the loopback server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "net/signing_fixture.h"
#include "net/test_http_server.h"
#include "platform/text/ini.h"
#include "support/build_paths.h"
#include "support/game_fixture.h"
#include "support/run_program.h"

namespace korvana {
namespace {

using test::ReceivedRequest;
using test::Reply;
using test::TestHttpServer;

// A site with the notice page, the switch page, a package and a player page, and a config.ini
// that points at them.
class CliNetTest : public ::testing::Test {
protected:
    // The server is already running when this body starts, so its addresses can be written into
    // config.ini here. The body fills in the rest before a test sends its first request: the
    // settings, the installer to serve and a wine script in the temporary bin folder.
    CliNetTest()
        : server([this](const ReceivedRequest& request) { return answer(request); }) {
        config = game.temp() / "config.ini";
        iniWrite(config, "网络", "更新公告", server.url("/notice.txt"));
        iniWrite(config, "网络", "下载开关", server.url("/switch.html"));
        iniWrite(config, "网络", "战绩查询", server.url("/playerDetail.php?serverName="));
        iniWrite(config, "网络", "战绩帮助链接", "http://help.example/a");
        iniWrite(config, "安全", "信任证书", fixture.caPem.string());
        // These bytes are what answer() serves for every path other than the notice, switch and
        // player pages, so /pkg.exe needs no entry of its own.
        installer = test::readBytes(fixture.signedExe);
        // A stand-in for wine that records how it was started and what it was given to run.
        test::writeBytes(game.temp() / "bin" / "wine",
                         "#!/bin/sh\ncp \"$1\" \"$0.program\"\necho \"$WINEPREFIX|$1\" > \"$0.started\"\n");
        // Without the execute bit the script could not be started as a program.
        std::filesystem::permissions(game.temp() / "bin" / "wine", std::filesystem::perms::owner_all);
    }

    // Called by the server for each request. It holds the mutex because a test may change the
    // pages, the installer or the delay while requests are coming in. A test must therefore
    // release the mutex before it runs a command, or the command would wait for an answer that
    // cannot be built.
    Reply answer(const ReceivedRequest& request) {
        std::lock_guard lock(mutex);
        Reply reply;
        if (request.target == "/notice.txt") {
            reply.body = notice;
        } else if (request.target == "/switch.html") {
            // Body and headers are set apart, so a test can move the charset declaration from the
            // header into the page.
            reply.body = switchPage;
            reply.headers = switchHeaders;
        } else if (request.target.starts_with("/playerDetail.php")) {
            // QueryShowsTheRating reads its numbers from this line: 1500 before the equals sign
            // and 300 before the bracket. The link is the same address that config.ini holds under
            // 战绩帮助链接.
            reply.body = "<a href=\"http://help.example/a\">?</a>1500 = 1 + 300(x) combat-assess-content ";
        } else {
            reply = test::serveContent(installer, request);
            // The length probe is answered at once; the parts as slowly as the test wants.
            if (request.header("Range") && request.header("Range") != "bytes=0-0") reply.delayMs = partDelayMs;
        }
        return reply;
    }

    // The temporary bin folder comes first in PATH, so the wine and xdg-open scripts are found
    // before installed programs. HOME lies in the temporary folder too, which puts .cache/korvana
    // where the tests can look at it and keeps the user's own cache out of play.
    std::vector<std::string> environment() const {
        return {"WINEPREFIX=" + (game.temp() / "no-prefix").string(), "HOME=" + game.temp().path().string(),
                "PATH=" + (game.temp() / "bin").string() + ":" + std::getenv("PATH")};
    }
    // A download started as its own process, returned once its file stands in the game folder.
    pid_t startSlowDownload() {
        {
            // The block ends the lock before the process starts, since answer() needs it for the
            // first request.
            std::lock_guard lock(mutex);
            notice = "载入边框" + server.url("/pkg.exe") + "载入边框";
            // Three seconds per part leave the caller time to send a signal or start a second
            // command while the download is still unfinished.
            partDelayMs = 3000;
        }
        // Counted before the start, because one test calls this three times on the same server and
        // part requests of an earlier download must not end the wait.
        const std::size_t before = server.requests().size();
        const pid_t pid = test::startKorvana(
            {"--game", game.root().string(), "--config", config.string(), "download", "载入边框"}, environment());
        // Running once a part is asked for: its file stands and is registered by then.
        const auto askedForAPart = [this, before] {
            // Works on a copy of the list, so requests that arrive during the loop do not disturb
            // it; the next poll sees them.
            const auto requests = server.requests();
            for (std::size_t i = before; i < requests.size(); ++i)
                if (requests[i].header("Range") && requests[i].header("Range") != "bytes=0-0") return true;
            return false;
        };
        // Polls for at most 500 x 20 ms = 10 seconds and then returns the process id even if no
        // part was asked for. Callers therefore assert that the file exists before they go on.
        for (int i = 0; i < 500 && !askedForAPart(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return pid;
    }

    // Puts the game folder and config.ini in front of the command: {"switch"} becomes --game, the
    // folder, --config, the file, switch. Each call is a new process, so it reads the pages as
    // they are at that moment. A test that needs another config file has to call runKorvana
    // itself.
    test::ProgramRun run(std::vector<std::string> args, const std::vector<std::string>& extraEnvironment = {}) {
        args.insert(args.begin(), {"--game", game.root().string(), "--config", config.string()});
        std::vector<std::string> variables = environment();
        variables.insert(variables.end(), extraEnvironment.begin(), extraEnvironment.end());
        return test::runKorvana(args, variables);
    }

    const test::SigningFixture& fixture = test::signingFixture();
    test::GameFolderFixture game;
    std::filesystem::path config;
    // Guards the fields below that answer() reads; tests take it before changing them.
    std::mutex mutex;
    // Each value stands between two copies of its key, so 1.4.6 is read from between the two 最新版本
    // marks. Tests that replace the notice keep this pattern.
    std::string notice = "最新版本：1.4.6：最新版本 更新摘要：新功能：更新摘要 手动下载开关：1：手动下载开关";
    // The value between the mark and the dash decides: 0 allows downloads, 1 refuses them.
    std::string switchPage = "限制：0-";
    std::vector<std::string> switchHeaders{"Content-Type: text/html; charset=utf-8"};
    std::string installer;
    // Zero answers parts at once. It applies to ranged requests other than bytes=0-0.
    int partDelayMs = 0;
    // Declared last on purpose: members are built in order and destroyed in reverse, so the mutex
    // and pages that answer() uses exist before the server can call it and outlive it at the end.
    TestHttpServer server;
};

TEST_F(CliNetTest, SwitchSaysWhetherAndWhy) {
    const auto allowed = run({"switch"});
    EXPECT_EQ(allowed.exitStatus, 0);
    EXPECT_NE(allowed.out.find("资源下载：允许"), std::string::npos) << allowed.out;
    {
        std::lock_guard lock(mutex);
        switchPage = "限制：1-";
    }
    const auto refused = run({"switch"});
    // The message must quote the value found on the page, here 1, so that a user can tell why the
    // download is refused.
    EXPECT_NE(refused.out.find("资源下载：不允许（开关页面的值为“1”"), std::string::npos) << refused.out;
}

TEST_F(CliNetTest, SwitchPageDeclaringUtf8InAnySpellingIsRead) {
    for (const char* declaration : {"<meta charset=\"UTF-8\">", "<meta charset=Utf-8>", "<meta charset=\"utf-8\">"}) {
        {
            std::lock_guard lock(mutex);
            // The header names no charset here, which leaves the meta tag as the one declaration.
            // The three forms differ in letter case and in whether the value is quoted.
            switchHeaders = {"Content-Type: text/html"};
            switchPage = std::string(declaration) + "限制：0-";
        }
        const auto result = run({"switch"});
        EXPECT_NE(result.out.find("资源下载：允许"), std::string::npos) << declaration << result.out;
    }
}

// The refused cases come first and the successful one last, because the check that nothing was
// opened looks for a marker file which the success then creates.
TEST_F(CliNetTest, DownloadPageSaysWhatItOpenedOrWhyNot) {
    {
        std::lock_guard lock(mutex);
        notice = "无法下载获取完整美化包http://full.example/无法下载获取完整美化包"
                 "无法下载获取手动下载ftp://manual.example/无法下载获取手动下载";
    }
    // The stand-in opener records what it was given.
    test::writeBytes(game.temp() / "bin" / "xdg-open", "#!/bin/sh\necho \"$1\" > \"$0.opened\"\n");
    std::filesystem::permissions(game.temp() / "bin" / "xdg-open", std::filesystem::perms::owner_all);
    // Both display variables are empty, which the program must report as having no desktop instead
    // of starting the opener.
    const std::vector<std::string> noDesktop{"DISPLAY=", "WAYLAND_DISPLAY="};

    auto result = run({"download-page", "full"}, noDesktop);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("无法打开“http://full.example/”：没有图形桌面"), std::string::npos) << result.err;
    // A display is set, so the ftp address is the reason for this refusal and not the desktop.
    result = run({"download-page", "manual"}, {"DISPLAY=:99"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("不是 http 或 https 地址，不能打开：ftp://manual.example/"), std::string::npos)
        << result.err;
    // The notice above has marks for the full and manual pages but none for the patch page.
    result = run({"download-page", "patch"}, {"DISPLAY=:99"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("更新公告上没有这个页面的地址"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(game.temp() / "bin" / "xdg-open.opened"));

    result = run({"download-page", "full"}, {"DISPLAY=:99"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "[打开] http://full.example/\n");
    const auto marker = game.temp() / "bin" / "xdg-open.opened";
    // The opener may still be running when the command returns, so this waits up to 100 x 20 ms =
    // 2 seconds. echo ends its line with a newline, so finding one means the address is complete.
    for (int i = 0; i < 100 && test::readBytes(marker).find('\n') == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(test::readBytes(marker), "http://full.example/\n");
}

TEST_F(CliNetTest, CheckUpdateReportsANewVersion) {
    const auto result = run({"check-update"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("[最新版本：1.4.6] 发现新版本"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("更新摘要：新功能"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("按钮“立即更新”可用"), std::string::npos) << result.out;
}

// The notice page is anyone's text: what it says is shown, what would steer the terminal (a new
// title, a cleared screen) or forge a line of the program's own is escaped.
TEST_F(CliNetTest, CheckUpdateShowsThePagesWordsEscaped) {
    {
        std::lock_guard lock(mutex);
        // Each kind of control character gets a place: escape and bell in the version, and escape,
        // carriage return, newline and tab in the summary. The [错误] after the newline imitates the
        // start of an error line.
        notice = "最新版本：9.9\x1b]0;pwned\x07\x1b[2J：最新版本 更新摘要：新功能\x1b[31m\r\n[错误] 伪造\t！：更新摘要 "
                 "手动下载开关：1：手动下载开关";
    }
    const auto result = run({"check-update"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const std::string output = result.out + result.err;
    // Both streams are searched for the raw bytes. Their escaped forms are plain text, for example
    // the four characters \x1b, and do not match.
    for (const char obeyed : {'\x1b', '\x07', '\t', '\r'}) EXPECT_EQ(output.find(obeyed), std::string::npos) << output;
    EXPECT_NE(result.out.find("最新版本：9.9\\x1b]0;pwned\\x07\\x1b[2J\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("[最新版本：9.9\\x1b]0;pwned\\x07\\x1b[2J]"), std::string::npos) << result.out;
    // The line break in the summary survives as a newline followed by two spaces, while the tab
    // turns into \x09. The indent keeps the page's words from starting a line.
    EXPECT_NE(result.out.find("更新摘要：新功能\\x1b[31m\n  [错误] 伪造\\x09！"), std::string::npos) << result.out;
    EXPECT_EQ(output.find("\n[错误]"), std::string::npos) << output;
}

TEST_F(CliNetTest, DownloadRunsTheVerifiedInstallerInTheGamesPrefix) {
    // Stops here with the fixture's message if the signed files could not be made, instead of
    // failing later for a reason that has nothing to do with the download.
    ASSERT_EQ(fixture.error, "");
    {
        std::lock_guard lock(mutex);
        notice = "载入边框" + server.url("/pkg.exe") + "载入边框";
    }
    const auto result = run({"download", "载入边框"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("[提示：] 下载完成！"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("100%"), std::string::npos) << result.out;
    EXPECT_FALSE(std::filesystem::exists(game / "资源下载.exe"));
    // The game folder is in no prefix here, so wine runs in WINEPREFIX. Wine runs on by itself:
    // give it a moment to leave its mark.
    const auto marker = game.temp() / "bin" / "wine.started";
    // Waits up to 100 x 50 ms = 5 seconds for the full line. The script copies the program before
    // it writes this line, so wine.program is complete once the newline is there.
    for (int i = 0; i < 100 && test::readBytes(marker).find('\n') == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // It ran our private copy of the checked installer.
    const std::string copies = (game.temp() / ".cache" / "korvana" / "installers").string();
    const std::string started = test::readBytes(marker);
    // The line has the form prefix|path. The part of the folder name after installer- differs from
    // run to run, so the text is compared at its start and its end only.
    EXPECT_TRUE(started.starts_with((game.temp() / "no-prefix").string() + "|" + copies + "/installer-")) << started;
    EXPECT_TRUE(started.ends_with("/资源下载.exe\n")) << started;
    EXPECT_TRUE(test::readBytes(game.temp() / "bin" / "wine.program") == installer);
}

TEST_F(CliNetTest, ARefusedInstallerLeavesNothingBehind) {
    ASSERT_EQ(fixture.error, "");
    {
        std::lock_guard lock(mutex);
        notice = "载入边框" + server.url("/pkg.exe") + "载入边框";
        // Signed like the default installer but with an expired certificate. The download itself
        // succeeds, and it is the check afterwards that must refuse the file.
        installer = test::readBytes(fixture.expiredExe);
    }
    const auto result = run({"download", "载入边框"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("已阻止运行并删除。"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("证书已过期（有效期至 2021-01-01）"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(game / "资源下载.tmp"));
    EXPECT_FALSE(std::filesystem::exists(game / "资源下载.exe"));
    EXPECT_FALSE(std::filesystem::exists(game.temp() / "bin" / "wine.started"));
    std::error_code error;
    // With an error code is_empty returns false for a missing folder, so this asks for both: the
    // folder exists and no copy is left in it.
    EXPECT_TRUE(std::filesystem::is_empty(game.temp() / ".cache" / "korvana" / "installers", error)) << error.message();
}

TEST_F(CliNetTest, TheNextStartRemovesTheCopyOfARunThatEndedBeforeItsInstaller) {
    const auto copies = game.temp() / ".cache" / "korvana" / "installers";
    // A child that exits at once and is then waited for yields a process id that belonged to a
    // real process and is no longer running.
    const pid_t ended = ::fork();
    // _exit ends the child without running exit handlers or flushing buffers it shares with the
    // test program, so test output is not printed twice.
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    // The folder name carries the id of the run that made it: process 4321 would give
    // installer-4321-Ab12Cd. That lets a later start tell an abandoned copy from one still in use.
    const auto abandoned = copies / ("installer-" + std::to_string(ended) + "-Ab12Cd");
    test::writeBytes(abandoned / "资源下载.exe", installer);
    // writeBytes created this folder on the way to the file; now its owner alone has access to it.
    std::filesystem::permissions(copies, std::filesystem::perms::owner_all);
    // The switch command installs nothing, so the removal must come from the start of the program
    // and not from a download.
    const auto result = run({"switch"});
    EXPECT_FALSE(std::filesystem::exists(abandoned)) << result.err;
    EXPECT_TRUE(std::filesystem::exists(copies));
}

TEST_F(CliNetTest, AnInterruptedDownloadRemovesItsFile) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const pid_t pid = startSlowDownload();
        ASSERT_TRUE(std::filesystem::exists(game / "资源下载.tmp"));
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The process must end by the signal itself, not with an ordinary exit status, so a shell
        // or parent still sees the interruption. Since waitpid has returned, the cleanup is over
        // when the file is looked for.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_FALSE(std::filesystem::exists(game / "资源下载.tmp"));
    }
}

TEST_F(CliNetTest, ASecondDownloadOfOneFolderWaitsItsTurnAndAKilledOnesFileGoesAtTheNextStart) {
    const pid_t first = startSlowDownload();
    ASSERT_TRUE(std::filesystem::exists(game / "资源下载.tmp"));
    // The first download is still waiting for its delayed part. The second is turned away with
    // status 1 and a message; it does not queue.
    const auto second = run({"download", "载入边框"});
    EXPECT_EQ(second.exitStatus, 1);
    EXPECT_NE(second.err.find("已有另一个下载正在进行"), std::string::npos) << second.err;
    // The running download's file is held: a command started meanwhile leaves it.
    EXPECT_EQ(run({"status"}).exitStatus, 0);
    EXPECT_TRUE(std::filesystem::exists(game / "资源下载.tmp"));
    // Killed outright, the download leaves its file; the next command removes it.
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    // SIGKILL cannot be caught, so the download had no chance to clean up. This confirms there is
    // a file for the next command to remove.
    ASSERT_TRUE(std::filesystem::exists(game / "资源下载.tmp"));
    EXPECT_EQ(run({"status"}).exitStatus, 0);
    EXPECT_FALSE(std::filesystem::exists(game / "资源下载.tmp"));
}

TEST_F(CliNetTest, MountingAMissingPackageDownloadsItAfterYes) {
    ASSERT_EQ(fixture.error, "");
    {
        std::lock_guard lock(mutex);
        notice = "载入佐助" + server.url("/pkg.exe") + "载入佐助";
    }
    // This run must come before the one with --yes, because the check below needs a server that
    // has received no request at all in this test.
    const auto declined = run({"--no", "mount", "载入背景", "载入佐助"});
    EXPECT_EQ(declined.exitStatus, 1) << declined.err;  // declined: nothing done
    EXPECT_FALSE(std::filesystem::exists(game / "资源下载.tmp"));
    EXPECT_TRUE(server.requests().empty());  // no download, so not even the switch is read
    const auto result = run({"--yes", "mount", "载入背景", "载入佐助"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // The question is printed on the error stream even when --yes has answered it, while the
    // result goes to standard output.
    EXPECT_NE(result.err.find("文件不存在，程序将要下载该资源确定继续吗？"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("[提示：] 下载完成！"), std::string::npos) << result.out;
    // The verified installer started from its private copy: the download is gone.
    EXPECT_FALSE(std::filesystem::exists(game / "资源下载.tmp"));
}

TEST_F(CliNetTest, ADownloadSwitchedOffFailsWithItsReason) {
    {
        std::lock_guard lock(mutex);
        switchPage = "限制：1-";
        notice = "界面美化：" + server.url("/pkg.exe") + "：界面美化";
    }
    const auto result = run({"previews", "1"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("下载失败：资源下载已被暂时关闭"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("下载中"), std::string::npos) << result.out;  // no empty bar first
    EXPECT_FALSE(std::filesystem::exists(game / "资源下载.tmp"));
}

TEST_F(CliNetTest, ACommandWithoutItsAddressNamesTheSettingAndFails) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> set;  // the [网络] keys config.ini holds
        std::vector<std::string> args;
        std::string missing;
    };
    const std::string here = server.url("/notice.txt");
    // The cases also fix which setting is named first. With no address set, download names 更新公告;
    // once that is present, it names 下载开关.
    const Case cases[] = {
        {{}, {"check-update"}, "更新公告"},
        {{}, {"switch"}, "下载开关"},
        {{}, {"download", "载入边框"}, "更新公告"},
        {{{"更新公告", here}}, {"download", "载入边框"}, "下载开关"},
        {{{"更新公告", here}}, {"previews", "2"}, "下载开关"},
        {{}, {"download-page", "full"}, "更新公告"},
        {{}, {"query", "钢铁烈阳", "Faker"}, "战绩查询"},
        {{{"战绩查询", server.url("/playerDetail.php?serverName=")}}, {"query", "1", "Faker"}, "战绩帮助链接"},
    };
    for (const Case& c : cases) {
        const auto partial = game.temp() / "partial.ini";
        // iniWrite adds to a file that exists, so keys from the case before would otherwise
        // remain.
        std::filesystem::remove(partial);
        // Gives cases with an empty set a config file that exists and merely lacks the addresses.
        iniWrite(partial, "配置", "是否保存路径", "0");
        for (const auto& [key, value] : c.set) iniWrite(partial, "网络", key, value);
        std::vector<std::string> args{"--game", game.root().string(), "--config", partial.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // All cases share one server, so the count is compared with its value before the run
        // instead of with zero.
        const std::size_t requestsBefore = server.requests().size();
        // run() would pass the complete config.ini, so the arguments are built here by hand.
        const auto result = test::runKorvana(args, environment());
        const std::string told = "未设置网络地址：" + c.missing + "（config.ini [网络]）";
        EXPECT_EQ(result.exitStatus, 1) << c.args[0] << result.err;
        EXPECT_NE(result.err.find(told), std::string::npos) << c.args[0] << " " << result.err;
        EXPECT_EQ(result.out.find("未获取到信息"), std::string::npos) << result.out;
        // This matters for the cases that do set 更新公告: the missing switch address must be noticed
        // before the notice is fetched.
        EXPECT_EQ(server.requests().size(), requestsBefore) << c.args[0];  // nothing asked of any server
        EXPECT_FALSE(std::filesystem::exists(game / "资源下载.tmp"));
    }
}

TEST_F(CliNetTest, QueryShowsTheRating) {
    const auto result = run({"query", "钢铁烈阳", "Faker"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // The notice's second line is indented, as every line after a notice's first.
    EXPECT_NE(result.out.find("该角色的战斗力为：1500\n  该角色的隐藏分为：300"), std::string::npos) << result.out;
    const auto unknown = run({"query", "火星", "Faker"});
    // An unknown server name gives status 2, different from the 1 that the failed downloads above
    // return.
    EXPECT_EQ(unknown.exitStatus, 2);
}

// The requests run in korvana-net, beside the program as built and in ../libexec/korvana as
// installed; without it they fail with its name.
TEST_F(CliNetTest, RequestsRunInTheNetworkHelperWhereverItIsLaidOut) {
    struct Layout {
        const char* name;
        std::filesystem::path program, helper;  // relative to the folder; no helper when empty
        std::vector<std::string> command;
        const char* told;
    };
    const Layout layouts[] = {
        {"as built", "korvana", "korvana-net", {"switch"}, "资源下载：允许"},
        {"as installed", "usr/bin/korvana", "usr/libexec/korvana/korvana-net", {"switch"}, "资源下载：允许"},
        {"alone", "usr/bin/korvana", "", {"download", "载入边框"}, "无法读取更新公告：找不到网络组件 korvana-net"},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const auto folder = game.temp() / "layout";
        std::filesystem::remove_all(folder);
        const auto copy = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
            std::filesystem::create_directories((folder / to).parent_path());
            std::filesystem::copy_file(from, folder / to);
        };
        copy(test::builtProgram(), layout.program);
        if (!layout.helper.empty()) copy(test::builtNetHelper(), layout.helper);
        std::vector<std::string> variables = environment();
        variables.push_back("KORVANA_NET_HELPER=");  // the tests' own pointer to the built helper
        std::vector<std::string> args{"--game", game.root().string(), "--config", config.string()};
        args.insert(args.end(), layout.command.begin(), layout.command.end());
        const auto result = test::runProgram(folder / layout.program, args, variables);
        EXPECT_NE((result.out + result.err).find(layout.told), std::string::npos) << result.out << result.err;
        EXPECT_EQ(result.exitStatus == 0, !layout.helper.empty());
    }
}

}  // namespace
}  // namespace korvana
