// Starting Windows programs through the wine of their prefix, and watching their first moments.
#include "platform/desktop/desktop_opener.h"
#include "platform/wine/launch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <thread>

#include "platform/desktop/process.h"
#include "support/temp_dir.h"
#include "support/windows_program.h"

namespace korvana {
namespace {

using namespace std::chrono_literals;
using test::TempDir;
using test::writeBytes;

TEST(WinePrefix, IsTheNearestAncestorHoldingDriveCAndSystemReg) {
    TempDir dir;
    const auto prefix = dir / "wine";
    const auto game = prefix / "drive_c" / "Games" / "LOL";
    std::filesystem::create_directories(game / "drive_c");  // a folder named so is no prefix by itself
    // drive_c alone does not make a prefix: both prefix and game have one here, and neither has a
    // system.reg yet.
    EXPECT_EQ(winePrefixHolding(game), std::filesystem::path());
    writeBytes(prefix / "system.reg", "WINE REGISTRY Version 2\n");
    // With system.reg in place the search passes over game, whose own drive_c is nearer but has no
    // system.reg beside it, and stops at prefix. The .exe named here does not exist, which must
    // not hinder the search.
    EXPECT_EQ(winePrefixHolding(game / "资源下载.exe"), prefix);
    EXPECT_EQ(winePrefixHolding(game), prefix);
    EXPECT_EQ(winePrefixHolding(dir / "elsewhere"), std::filesystem::path());
}

TEST(Browser, OpensOnlyWebAddresses) {
    // Only refusals are tested, since an accepted address would open a browser on the machine
    // running the tests.
    EXPECT_FALSE(openAddressInBrowser("file:///etc/passwd"));
    EXPECT_FALSE(openAddressInBrowser("javascript:alert(1)"));
    EXPECT_FALSE(openAddressInBrowser(""));
}

TEST(PeHeader, MachineTypeOfEachKindOfProgram) {
    TempDir dir;
    struct Case {
        const char* machine;
        PeMachine expected;
    };
    for (const Case& c : {Case{"i686", PeMachine::I386}, Case{"x86_64", PeMachine::Amd64}, Case{"aarch64", PeMachine::Other}}) {
        std::string error;
        const std::string program = test::windowsProgram(c.machine, &error);
        ASSERT_FALSE(program.empty()) << error;
        writeBytes(dir / c.machine, program);
        EXPECT_EQ(peMachineOf(dir / c.machine), c.expected) << c.machine;
        // Cut before the machine field: no longer a program.
        const size_t peAt = program.find(std::string("PE\0\0", 4));
        ASSERT_NE(peAt, std::string::npos);
        // Keeps the four signature bytes and one of the two bytes of the machine field: the
        // signature is intact, but the type can no longer be read.
        writeBytes(dir / "cut", program.substr(0, peAt + 5));
        EXPECT_EQ(peMachineOf(dir / "cut"), PeMachine::NotProgram);
    }
    writeBytes(dir / "text", "MZ but only text, as the demo's stand-in launcher is.\n");
    EXPECT_EQ(peMachineOf(dir / "text"), PeMachine::NotProgram);
    // A file that is not there gives the same answer as one that is no program, so this value
    // alone does not tell the two apart.
    EXPECT_EQ(peMachineOf(dir / "missing"), PeMachine::NotProgram);
}

// A home with a 32-bit and a 64-bit program, a prefix and a PATH of its own.
class WineStartTest : public ::testing::Test {
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so the tests may rely on both
    // programs being present.
    void SetUp() override {
        for (const char* machine : {"i686", "x86_64"}) {
            std::string error;
            const std::string program = test::windowsProgram(machine, &error);
            ASSERT_FALSE(program.empty()) << error;
            writeBytes(dir / "game" / (std::string(machine) + ".exe"), program);
        }
        std::filesystem::create_directories(dir / "prefix/drive_c");
        std::filesystem::create_directories(dir / "bin");
    }
    // The default runner names neither a wine nor a bottle, which leaves the starter to find wine
    // on the PATH.
    WineProgram program(const char* machine, WineRunner runner = {}) const {
        return {dir / "game" / (std::string(machine) + ".exe"), dir / "prefix", dir / "game", std::move(runner)};
    }

    TempDir dir;
    test::EnvironmentOverride path{{{"PATH", (dir / "bin").string() + ":/usr/bin:/bin"}, {"WINEDEBUG", std::nullopt}}};
};

TEST_F(WineStartTest, EachRunnerStartsTheProgramInItsFolderWithItsPrefix) {
    struct Case {
        const char* what;
        std::filesystem::path fake;  // where the stand-in lies
        WineRunner runner;
        std::string arguments;  // after "args:"
    };
    // The system case leaves the runner empty and relies on the PATH. The Lutris case names its
    // wine by full path and brings variables of its own: DXVK_HUD must reach the program, while
    // its WINEPREFIX must give way to the program's prefix. The Bottles case names only a bottle,
    // so flatpak is started in place of wine and gets the program as an argument.
    const Case cases[] = {
        {"system", dir / "bin/wine", {}, (dir / "game/i686.exe").string()},
        {"Lutris", dir / "lutris/runners/wine/lutris-7.2/bin/wine",
         {"Lutris", "lutris-7.2", dir / "lutris/runners/wine/lutris-7.2/bin/wine", {"DXVK_HUD=1", "WINEPREFIX=/elsewhere"}, {}},
         (dir / "game/i686.exe").string()},
        {"Bottles Flatpak", dir / "bin/flatpak", {"", "", {}, {}, "英雄联盟"},
         "run --command=bottles-cli com.usebottles.bottles run -b 英雄联盟 -e " + (dir / "game/i686.exe").string()},
    };
    for (const Case& c : cases) {
        test::writeFakeWine(c.fake, "exit 0", {"WINEPREFIX", "DXVK_HUD", "WINEDEBUG"});
        const StartOutcome outcome = startWindowsProgram(program("i686", c.runner), 2s);
        EXPECT_TRUE(outcome.started) << c.what << outcome.failure;
        // The log has to match as a whole: arguments, working folder, then the three variables in
        // the order they were named to writeFakeWine. DXVK_HUD is empty except in the Lutris case,
        // the only one with an environment.
        EXPECT_EQ(test::fakeWineLog(c.fake), "args:" + c.arguments + "\ncwd:" + (dir / "game").string() + "\nWINEPREFIX:" +
                                                 (dir / "prefix").string() + "\nDXVK_HUD:" +
                                                 (c.runner.environment.empty() ? "" : "1") + "\nWINEDEBUG:fixme-all\n")
            << c.what;
        std::filesystem::remove(c.fake);
    }
}

TEST_F(WineStartTest, WhatCannotStartSaysWhyAndRunsNothing) {
    test::writeFakeWine(dir / "bin/wine");
    writeBytes(dir / "game/readme.exe", "MZ only text");
    const WineRunner missingRunner{"Lutris", "wine-ge-8-26", dir / "lutris/runners/wine/wine-ge-8-26/bin/wine", {}, {}};
    struct Case {
        WineProgram program;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {program("i686", missingRunner),
         {"没有找到 wine：Lutris 的运行器“wine-ge-8-26”没有安装", missingRunner.wine.string()}},
        {{dir / "game/readme.exe", dir / "prefix", dir / "game", {}}, {"readme.exe 不是 Windows 程序"}},
    };
    for (const Case& c : cases) {
        const StartOutcome outcome = startWindowsProgram(c.program, 2s);
        EXPECT_FALSE(outcome.started);
        for (const std::string& words : c.said) EXPECT_NE(outcome.failure.find(words), std::string::npos) << outcome.failure;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "bin/wine.log"));

    std::filesystem::remove(dir / "bin/wine");
    // Narrows the PATH to the now empty bin folder; with the system folders still on it, a wine
    // installed on the test machine would be found.
    test::EnvironmentOverride noWine{{{"PATH", (dir / "bin").string()}}};
    const StartOutcome outcome = startWindowsProgram(program("i686"), 2s);
    EXPECT_FALSE(outcome.started);
    EXPECT_TRUE(outcome.failure.starts_with("没有找到 wine：PATH 中没有 wine 程序。请安装 wine：sudo apt-get install wine"))
        << outcome.failure;
}

// Installations that lack the part a program needs are refused before wine runs.
TEST_F(WineStartTest, TheWineMustHaveThePartTheProgramIsBuiltFor) {
    struct Case {
        const char* machine;
        std::vector<const char*> parts;  // below the installation
        bool runs;
        const char* said;
    };
    // The parts are created as empty folders, even those named like files, so only their presence
    // counts. A 64-bit folder without a 32-bit one refuses i686, and the reverse refuses x86_64.
    // An i386-windows folder, or kernel32.dll.so directly in lib/wine, is enough for i686 to run.
    const Case cases[] = {
        {"i686", {"lib/x86_64-linux-gnu/wine/x86_64-windows", "lib/wine/wine64"}, false,
         "i686.exe 是 32 位程序，而 "},
        {"i686", {"lib/x86_64-linux-gnu/wine/x86_64-windows", "lib/i386-linux-gnu/wine/i386-windows"}, true, nullptr},
        {"i686", {"lib/wine/x86_64-windows", "lib/wine/i386-windows"}, true, nullptr},
        {"i686", {"lib64/wine", "lib/wine/kernel32.dll.so"}, true, nullptr},
        {"x86_64", {"lib/wine/i386-windows"}, false, "x86_64.exe 是 64 位程序"},
        {"x86_64", {"lib/wine/x86_64-windows"}, true, nullptr},
        {"i686", {}, true, nullptr},  // a layout not known: wine is asked
    };
    for (const Case& c : cases) {
        // A fresh installation for each case, so that parts of an earlier one cannot make a later
        // one pass.
        TempDir install;
        for (const char* part : c.parts) std::filesystem::create_directories(install / part);
        test::writeFakeWine(install / "bin/wine");
        // Leaves out the fixture's bin folder, so the wine found first is the one whose parts were
        // just laid out.
        test::EnvironmentOverride onPath{{{"PATH", (install / "bin").string() + ":/usr/bin:/bin"}}};
        const StartOutcome outcome = startWindowsProgram(program(c.machine), 2s);
        EXPECT_EQ(outcome.started, c.runs) << c.machine << " " << outcome.failure;
        // The log must exist exactly when the case may run: a refusal has to come before wine
        // starts, not from what wine reports.
        EXPECT_EQ(std::filesystem::exists(install / "bin/wine.log"), c.runs) << c.machine;
        if (c.said) {
            EXPECT_TRUE(outcome.failure.starts_with(c.said)) << outcome.failure;
        }
    }
    // The 32-bit case names the command that installs the missing part.
    TempDir debian;
    std::filesystem::create_directories(debian / "lib/wine/wine64");
    test::writeFakeWine(debian / "bin/wine");
    test::EnvironmentOverride onPath{{{"PATH", (debian / "bin").string()}}};
    const StartOutcome outcome = startWindowsProgram(program("i686"), 2s);
    EXPECT_NE(outcome.failure.find("sudo dpkg --add-architecture i386 && sudo apt-get update && sudo apt-get install wine32:i386"),
              std::string::npos)
        << outcome.failure;
}

TEST_F(WineStartTest, WatchingTheFirstMoments) {
    // The texts in said must all occur in the failure. The machine comes last with a default, so
    // the 32-bit cases can leave it out.
    struct Case {
        const char* what;
        std::string body;
        bool started;
        std::vector<std::string> said;
        const char* machine = "i686";
    };
    // What Debian's wine script says at every start when wine32 is not installed.
    const std::string debianHint =
        "echo 'it looks like wine32 is missing, you should install it.' >&2\n"
        "echo 'multiarch needs to be enabled first.  as root, please' >&2\n"
        "echo 'execute \"dpkg --add-architecture i386 && apt-get update &&' >&2\n"
        "echo 'apt-get install wine32:i386\"' >&2\n";
    const Case cases[] = {
        {"Debian's wine: the hint, then a 64-bit program that runs on", debianHint + "sleep 5", true, {}, "x86_64"},
        {"Debian's wine: the hint, then a 64-bit program done at once", debianHint + "exit 0", true, {}, "x86_64"},
        {"Debian's wine: the hint, then wine64 ends with an error",
         debianHint + "echo 'err:module:import_dll Library d3d9.dll not found' >&2\nexit 1", false,
         {"wine 运行 x86_64.exe 后立即退出（退出状态 1）：err:module:import_dll Library d3d9.dll not found"}, "x86_64"},
        {"Debian's wine: the hint, then wine64 cannot load the program",
         debianHint + "echo 'wine: could not load kernel32.dll, status c0000135' >&2\nsleep 5", false,
         {"wine 无法运行 x86_64.exe：wine: could not load kernel32.dll"}, "x86_64"},
        {"a new prefix: wineboot's 32-bit helper cannot open, the program runs on",
         debianHint + "echo 'wine: failed to open L\"C:\\\\windows\\\\syswow64\\\\rundll32.exe\": c0000135' >&2\nsleep 5", true, {},
         "x86_64"},
        {"wine fails for a reason other than opening a program", "echo 'wine: failed to initialize: c0000005' >&2\nsleep 5",
         false, {"wine 无法运行 x86_64.exe：wine: failed to initialize"}, "x86_64"},
        {"Debian's wine without wine32 exits 0",
         "echo 'it looks like wine32 is missing, you should install it.' >&2\n"
         "echo 'multiarch needs to be enabled first.' >&2\nexit 0",
         false,
         {"wine 无法运行 i686.exe：it looks like wine32 is missing, you should install it.", "wine32:i386"}},
        {"wine cannot load the program",
         "echo 'wine: failed to open L\"C:\\\\game\\\\i686.exe\": c0000135' >&2\nsleep 5", false,
         {"wine 无法运行 i686.exe：wine: failed to open"}},
        {"an exit with an error", "echo 'err:something went wrong' >&2\nexit 3", false,
         {"wine 运行 i686.exe 后立即退出（退出状态 3）：err:something went wrong"}},
        {"killed", "kill -9 $$", false, {"被信号结束"}},
        {"still running after the watch", "echo 'fixme:ntdll:whatever' >&2\nsleep 5", true, {}},
        {"done at once without an error", "exit 0", true, {}},
    };
    for (const Case& c : cases) {
        test::writeFakeWine(dir / "bin/wine", c.body);
        const auto before = std::chrono::steady_clock::now();
        const StartOutcome outcome = startWindowsProgram(program(c.machine), 500ms);
        // The scripts that keep running sleep for 5 s and the watch lasts 500 ms, so finishing
        // within 2 s shows that the starter does not wait for the program to end.
        EXPECT_LT(std::chrono::steady_clock::now() - before, 2s) << c.what;
        EXPECT_EQ(outcome.started, c.started) << c.what << ": " << outcome.failure;
        for (const std::string& words : c.said)
            EXPECT_NE(outcome.failure.find(words), std::string::npos) << c.what << ": " << outcome.failure;
        if (c.started) {
            EXPECT_EQ(outcome.failure, "");
        } else if (c.machine == std::string("x86_64")) {
            // Wine printed the wine32 hint in most of these cases, but advice to install the
            // 32-bit part would mislead someone starting a 64-bit program.
            EXPECT_EQ(outcome.failure.find("wine32"), std::string::npos) << c.what << ": " << outcome.failure;
        }
    }
}

// `status` shows the wine chosen, and what the launcher would have done instead.
TEST_F(WineStartTest, TheSystemsWineIsShownWithTheLaunchersNotice) {
    test::writeFakeWine(dir / "bin/wine");
    WineRunner lutrisDefault;
    lutrisDefault.notice = "Lutris 自己会用它的默认运行器";
    // The notice is added inside the brackets after the words for the system's wine; the empty
    // runner below has none, so the brackets hold those words alone.
    EXPECT_EQ(chooseWine(lutrisDefault).shown, (dir / "bin/wine").string() + "（系统的 wine；Lutris 自己会用它的默认运行器）");
    EXPECT_EQ(chooseWine({}).shown, (dir / "bin/wine").string() + "（系统的 wine）");
}

// After the watch the program's output goes nowhere: not into a file that grows for as long as
// the game runs, and not into a pipe nobody reads, which would stop or break the program.
TEST_F(WineStartTest, OutputAfterTheWatchIsReadAndDropped) {
    const auto said = dir / "said";
    // The sleep of 1 s outlasts the 200 ms watch, so what follows happens after it. The script
    // records where its standard error leads, then writes 4000000 bytes there, far more than a
    // Linux pipe holds by default. If nobody read the pipe, head would block and "written" would
    // never be recorded.
    test::writeFakeWine(dir / "bin/wine",
                        "echo 'fixme:d3d:wined3d_guess_card' >&2\nsleep 1\nreadlink /proc/$$/fd/2 > " + said.string() +
                            "\nhead -c 4000000 /dev/zero >&2\necho written >> " + said.string());
    const StartOutcome outcome = startWindowsProgram(program("x86_64"), 200ms);
    ASSERT_TRUE(outcome.started) << outcome.failure;
    std::string text;
    // Polls for at least 5 s in steps of 20 ms, which covers the script's own second of sleep, and
    // stops early once the last line is there.
    for (int i = 0; i < 250 && text.find("written") == std::string::npos; ++i) {
        std::this_thread::sleep_for(20ms);
        text = test::readBytes(said);
    }
    // On Linux the link of a pipe reads "pipe:[number]", while output sent to a file would show
    // that file's path.
    EXPECT_TRUE(text.starts_with("pipe:")) << text;
    EXPECT_NE(text.find("\nwritten\n"), std::string::npos) << text;
}

// What reads the output on after the watch holds no stream of ours: `korvana launch | less` and
// the e2e tests' pipes end when korvana ends, not when the game does.
TEST_F(WineStartTest, WhatReadsOnAfterTheWatchHoldsNoStreamOfOurs) {
    // Sleeps past the end of the check below: the 200 ms watch and the 2 s poll are over before 3
    // s have passed, so the program's own exit cannot close the pipe in time and hide a stream
    // still held.
    test::writeFakeWine(dir / "bin/wine", "sleep 3");
    int ours[2];
    // Close-on-exec keeps both pipe ends out of started programs. The copy that dup2 puts on
    // standard error does not carry that flag, so it is the one a child could inherit, and the one
    // under test.
    ASSERT_EQ(::pipe2(ours, O_CLOEXEC), 0);
    const int savedError = ::dup(STDERR_FILENO);
    ::dup2(ours[1], STDERR_FILENO);
    const StartOutcome outcome = startWindowsProgram(program("x86_64"), 200ms);
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);
    ::close(ours[1]);
    EXPECT_TRUE(outcome.started) << outcome.failure;
    // The test has closed its own write ends by now, so the pipe hangs up as soon as no other
    // process holds one. poll reports a hangup whether or not it was asked for.
    pollfd end{ours[0], POLLIN, 0};
    ASSERT_EQ(::poll(&end, 1, 2000), 1) << "a program still holds our standard error";
    char byte = 0;
    // Reading 0 bytes means end of file: nothing was written and no writer is left.
    EXPECT_EQ(::read(ours[0], &byte, 1), 0);
    ::close(ours[0]);
}

// Only where wine is installed: a real Windows program through the real wine, for each kind the
// wine runs (Debian's wine without wine32 runs only the 64-bit one, and says so at every start).
TEST(RealWine, RunsATinyWindowsProgramOfEachKindItRuns) {
    const auto wine = findProgramInPath("wine");
    if (!wine) GTEST_SKIP() << "wine is not installed";
    // Asks only for the kinds this installation can run, because a kind whose part is absent would
    // be refused and fail the test.
    const WineParts parts = winePartsOf(*wine);
    std::vector<std::string> machines;
    if (parts.runs32) machines.push_back("i686");
    if (parts.runs64) machines.push_back("x86_64");
    // A wine that is installed but seems to run neither kind is an error here, not a reason to
    // skip.
    ASSERT_FALSE(machines.empty());
    TempDir dir;
    for (const std::string& machine : machines) {
        std::string error;
        const std::string exe = test::windowsProgram(machine, &error);
        ASSERT_FALSE(exe.empty()) << error;
        writeBytes(dir / "game" / (machine + ".exe"), exe);
        // The prefix folder does not exist yet, so wine has to set it up during the first start,
        // which takes far longer than the program itself; hence the long watch. A second program
        // reuses that prefix.
        const StartOutcome outcome = startWindowsProgram({dir / "game" / (machine + ".exe"), dir / "prefix", dir / "game", {}}, 60s);
        EXPECT_TRUE(outcome.started) << machine << ": " << outcome.failure;
    }
}

}  // namespace
}  // namespace korvana
