// The bash completion in an interactive bash on a terminal, as a user meets it: a partial name
// typed, Tab, Enter. Package names come from the game folder, which any program in the Wine
// prefix can write: whatever they hold, the name reaches korvana as one argument and the shell
// runs nothing of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/desktop/process.h"
#include "platform/text/ini.h"
#include "support/build_paths.h"
#include "support/game_fixture.h"
#include "support/run_program.h"

namespace korvana {
namespace {

const std::filesystem::path kCompletion = std::filesystem::path(test::sourceFolder()) / "dist" / "korvana.bash-completion";
constexpr const char* kBashCompletion = "/usr/share/bash-completion/bash_completion";

// Starts `bash -i` on a terminal of its own, sources the completions, and for each line types it,
// presses Tab, waits until the terminal is quiet, presses Enter and waits until the command has
// run; after each, the arguments korvana last received are kept as ARGS.N.
constexpr const char* kDriver = R"(
import os, pty, select, sys, time, shutil
completion, bindir, work = sys.argv[1:4]
lines = sys.argv[4:]
pid, fd = pty.fork()
if pid == 0:
    env = dict(os.environ, PATH=bindir + ':' + os.environ['PATH'], TERM='dumb', INPUTRC='/dev/null', PS1='> ')
    os.execvpe('bash', ['bash', '--norc', '--noprofile', '-i'], env)
seen = b''
def read_until(marker=None, quiet=None, limit=20.0):
    global seen
    end = time.time() + limit
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], quiet or 0.1)
        if not ready:
            if quiet: return True
            continue
        try: chunk = os.read(fd, 4096)
        except OSError: return False
        seen += chunk
        if marker and marker in seen: return True
    return False
def run(text, number):
    global seen
    seen = b''
    os.write(fd, text.encode() + b'\n')
    if not read_until(('DONE-%d' % (number * 2)).encode()): sys.exit('no answer to: %s\nthe terminal showed: %r' % (text, seen))
os.write(fd, ('source %s; source %s\n' % ('/usr/share/bash-completion/bash_completion', completion)).encode())
run('echo DONE-$((0*2))', 0)
for number, line in enumerate(lines, 1):
    os.write(fd, line.encode() + b'\t')
    read_until(quiet=1.0)
    os.write(fd, b'\n')
    run('echo DONE-$((%d*2))' % number, number)
    if os.path.exists(work + '/args'): shutil.move(work + '/args', work + '/args.%d' % number)
os.write(fd, b'exit\n')
os.waitpid(pid, 0)
)";

// The arguments one run of korvana received.
std::vector<std::string> argumentsIn(const std::string& recorded) {
    std::vector<std::string> arguments;
    std::istringstream in(recorded);
    for (std::string argument; std::getline(in, argument, '\0');) arguments.push_back(argument);
    return arguments;
}

// korvana as the shell finds it in bin: the real program, after its arguments are kept in
// work/args. A completion also offers extra (a word of the shell, empty for none).
void writeRecordingKorvana(const std::filesystem::path& bin, const std::filesystem::path& work, const std::string& extra) {
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(work);
    {
        std::ofstream wrapper(bin / "korvana");
        wrapper << "#!/bin/bash\n"
                << "if [[ \" $* \" == *\" __complete \"* ]]; then\n"
                << "  " << test::builtProgram() << " \"$@\"" << (extra.empty() ? "" : " && printf '%s\\0' " + extra)
                << "\n  exit\nfi\n"
                << "printf '%s\\0' \"$@\" > '" << (work / "args").string() << "'\n"
                << "exec " << test::builtProgram() << " \"$@\"\n";
    }
    std::filesystem::permissions(bin / "korvana", std::filesystem::perms::owner_all);
}

// Runs the driver over the lines typed in an interactive bash; the arguments korvana received
// for each line, in order (empty where it did not run).
std::vector<std::vector<std::string>> typedInBash(const std::filesystem::path& work, const std::filesystem::path& bin,
                                                  const std::vector<std::string>& lines) {
    std::vector<std::string> argv = {"env", "HOME=" + work.string(), "XDG_CONFIG_HOME=" + (work / "config").string(),
                                     "XDG_STATE_HOME=" + (work / "state").string(),
                                     "WINEPREFIX=" + (work / "no-prefix").string(), "python3", "-c", kDriver, kCompletion.string(), bin.string(), work.string()};
    argv.insert(argv.end(), lines.begin(), lines.end());
    const ProcessOutput driven = runAndCapture(argv, true);
    EXPECT_EQ(driven.exitStatus, 0) << driven.standardOutput;
    std::vector<std::vector<std::string>> received;
    for (std::size_t i = 1; i <= lines.size(); ++i) {
        const auto args = work / ("args." + std::to_string(i));
        received.push_back(std::filesystem::exists(args) ? argumentsIn(test::readBytes(args)) : std::vector<std::string>{});
    }
    return received;
}

TEST(CliCompletion, NamesReachKorvanaWholeAndTheShellRunsNothingOfThem) {
    if (!std::filesystem::exists(kBashCompletion)) GTEST_SKIP() << "bash-completion is needed";
    test::GameFolderFixture game;
    const auto work = game.temp() / "work";
    std::filesystem::create_directories(work);
    // Each name would run or expand something if it were inserted bare.
    const std::vector<std::string> names = {
        "k`touch " + (work / "pwned1").string() + "`.zip",
        "c$(touch " + (work / "pwned2").string() + ").zip",
        "h$HOME.zip",
        "q'uo\"te.zip",
        "s p*[a]?.zip",
        "蓝色 界面.zip",
    };
    const auto index = game / "Date" / "add" / "add.ini";
    std::filesystem::create_directories(index.parent_path());
    ASSERT_TRUE(iniWrite(index, "n", "n", std::to_string(names.size())));
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(iniWrite(index, "add", std::to_string(i + 1), names[i]));
        ASSERT_TRUE(iniWrite(index, "挂载", names[i], "0"));
    }
    // korvana as the shell finds it: the real program, after its arguments are kept. The index
    // cannot hold a line break, so one name with a line break is added to what the real program
    // offers, for the script's quoting of it.
    const std::string lineBreakName = "n\n$(touch " + (work / "pwned3").string() + ").zip";
    const auto bin = game.temp() / "bin";
    writeRecordingKorvana(bin, work, "$'n\\n$(touch " + (work / "pwned3").string() + ").zip'");

    struct Case {
        std::string typed;  // after "korvana --game ROOT library show "
        std::string name;   // the argument korvana receives
    };
    const Case cases[] = {
        {"k", names[0]},       {"c", names[1]},  {"h", names[2]},   {"q", names[3]},
        {"s", names[4]},       {"蓝", names[5]}, {"n", lineBreakName},
        {"'k", names[0]},      // inside a quote the user opened
        {"\"c", names[1]},     {"\"q", names[3]}, {"'q", names[3]},  {"'n", lineBreakName},
        {"s\\ p", names[4]},   // a partial name typed with its blank escaped
    };
    const std::string start = "korvana --game '" + game.root().string() + "' library show ";
    std::vector<std::string> lines;
    for (const Case& c : cases) lines.push_back(start + c.typed);
    const auto received = typedInBash(work, bin, lines);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::vector<std::string> expected = {"--game", game.root().string(), "library", "show", cases[i].name};
        EXPECT_EQ(received[i], expected) << cases[i].typed;
    }
    for (const char* made : {"pwned1", "pwned2", "pwned3"}) EXPECT_FALSE(std::filesystem::exists(work / made)) << made;
}

TEST(CliCompletion, LookSubcommandsLookNamesAndFlagsAreOffered) {
    if (!std::filesystem::exists(kBashCompletion)) GTEST_SKIP() << "bash-completion is needed";
    test::GameFolderFixture game;
    const auto work = game.temp() / "work";
    for (const char* look : {"周末 方案", "甲"}) test::writeBytes(game / "Korvana" / "方案" / (std::string(look) + ".ini"), "");
    const auto bin = game.temp() / "bin";
    writeRecordingKorvana(bin, work, "");
    const std::string start = "korvana --game '" + game.root().string() + "' look ";
    struct Case {
        std::string typed;  // after start
        std::vector<std::string> received;  // after "--game ROOT look"
    };
    const Case cases[] = {
        {"apply 周", {"apply", "周末 方案"}},
        {"export 周", {"export", "周末 方案"}},
        {"imp", {"import"}},
        {"exp", {"export"}},
        {"list --j", {"list", "--json"}},
        {"import a.zip --ap", {"import", "a.zip", "--apply"}},
    };
    std::vector<std::string> lines;
    for (const Case& c : cases) lines.push_back(start + c.typed);
    const auto received = typedInBash(work, bin, lines);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::vector<std::string> expected = {"--game", game.root().string(), "look"};
        expected.insert(expected.end(), cases[i].received.begin(), cases[i].received.end());
        EXPECT_EQ(received[i], expected) << cases[i].typed;
    }
}

// A completion runs at every Tab, perhaps while a command works on the folder: it changes nothing,
// not even what killed runs left for the next command to clear, and lays no demo folder out.
TEST(CliCompletion, CompletingChangesNoFile) {
    test::GameFolderFixture game;
    test::writeBytes(game / "资源下载.tmp", "a download no run holds any more");
    const auto cache = game.temp() / "cache";
    const auto abandoned = cache / "korvana" / "installers" / ("installer-" + std::to_string(test::endedProcess()) + "-aB3dE9");
    test::writeBytes(abandoned / "setup.exe", "MZ");
    std::filesystem::permissions(abandoned.parent_path(), std::filesystem::perms::owner_all);  // private, as made
    const std::vector<std::string> environment = {
        "HOME=" + game.temp().path().string(), "XDG_CACHE_HOME=" + cache.string(),
        "XDG_DATA_HOME=" + (game.temp() / "data").string(), "XDG_CONFIG_HOME=" + (game.temp() / "config").string(),
        "WINEPREFIX=" + (game.temp() / "no-prefix").string()};
    const auto snapshot = [&] {
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(game.temp().path()))
            entries.push_back(entry.path().string() + (entry.is_regular_file() ? " " + std::to_string(entry.file_size()) : ""));
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    const auto before = snapshot();
    for (const std::vector<std::string>& line :
         {std::vector<std::string>{"--game", game.root().string(), "__complete", "packages"},
          std::vector<std::string>{"--game", game.root().string(), "__complete", "items", "载入边框"},
          std::vector<std::string>{"--demo", "__complete", "items", "载入边框"}}) {
        const auto run = test::runKorvana(line, environment);
        EXPECT_NE(run.exitStatus, -1) << line[line.size() - 2];
    }
    EXPECT_EQ(snapshot(), before);
    // The next command clears what the killed runs left.
    EXPECT_EQ(test::runKorvana({"--game", game.root().string(), "status"}, environment).exitStatus, 0);
    EXPECT_FALSE(std::filesystem::exists(game / "资源下载.tmp"));
    EXPECT_FALSE(std::filesystem::exists(abandoned));
}

}  // namespace
}  // namespace korvana
