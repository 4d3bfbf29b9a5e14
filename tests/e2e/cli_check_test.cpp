// The state check, the conflict scan and the package listings of the real program, and its
// repair killed at random moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "platform/text/ini.h"
#include "support/game_fixture.h"
#include "support/python_zip.h"
#include "support/run_program.h"

namespace korvana::test {
namespace {

namespace fs = std::filesystem;

// Each test runs the real program as a child process against a throwaway game folder. No state is
// held in memory between two runs: what one command leaves for the next lies in files, namely the
// game's list ClientZips.txt, the copies in Game\Korvana, the packages and records under Date,
// into.ini and config.ini. A test therefore drives the program, edits those files behind its back,
// and then asks the check what it sees.
class CliCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // The two archives named in the game's list get a file here. Their bytes are no ZIP, yet
        // the tests below expect a clean check with status 0, so the game's own archives need not
        // be readable.
        for (const char* archive : {"Aatrox.zip", "Yasuo.zip"}) writeBytes(game / "Game" / archive, "game archive");
    }
    ProgramRun korvana(std::vector<std::string> args) const {
        // The global options go in front, so the caller's arguments may begin with a further one,
        // such as --yes, before the command. config.ini lies outside the game folder, so replacing
        // or comparing that folder leaves it out.
        args.insert(args.begin(), {"--config", (game.temp() / "config.ini").string(), "--game", game.root().string()});
        return runKorvana(args);
    }
    // Adds a package to the library from a file outside the game folder, and mounts it.
    void addAndMount(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
        const fs::path source = game.temp() / "sources" / name;
        pythonZip(source, entries);
        // An ASSERT needs a void function, and its failure ends this helper, not the test that
        // called it.
        ASSERT_EQ(korvana({"library", "add", source.string()}).exitStatus, 0);
        ASSERT_EQ(korvana({"library", "mount", name}).exitStatus, 0);
    }
    void mountInterface(const std::vector<std::pair<std::string, std::string>>& entries) {
        // A built-in item is placed directly in its category's folder under Date, without an add
        // command. Mounting it puts the line Korvana\kvui.zip in the list, a fixed name that later
        // tests rely on.
        pythonZip(game / "Date" / "img" / "安装萌系界面UI.zip", entries);
        ASSERT_EQ(korvana({"mount", "界面美化", "安装萌系界面UI"}).exitStatus, 0);
    }
    // GoogleTest builds a new fixture object for each test, so tests share no folder; the cases
    // looped over inside one test do.
    GameFolderFixture game;
};

// Mounts one package of each kind, because their records live in different files: the library's in
// Date\add\add.ini, the built-in item's in into.ini. A reset that cleared one file alone would
// leave the other saying mounted.
TEST_F(CliCheck, AResetToTheDefaultListLeavesNoRecordSayingMounted) {
    mountInterface({{"DATA/a.dds", "a"}});
    addAndMount("冰霜守卫.zip", {{"DATA/ward.dds", "w"}});
    const ProgramRun reset = korvana({"reset", "--all", "--yes"});
    ASSERT_EQ(reset.exitStatus, 0) << reset.out << reset.err;
    EXPECT_EQ(iniRead(game / "Date" / "add" / "add.ini", "挂载", "冰霜守卫.zip"), "0");
    EXPECT_EQ(iniRead(game / "into.ini", "挂载", "界面UI"), "0");
    // Nothing is recorded as mounted that the list no longer holds (the copies left in
    // Game\Korvana are only offered for deletion).
    const ProgramRun check = korvana({"check"});
    // The messages are examined and not the exit status, since the copies left behind are
    // something the check may still report.
    EXPECT_EQ(check.out.find("已失效"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("记录为已挂载"), std::string::npos) << check.out;
    EXPECT_NE(korvana({"library"}).out.find("未挂载"), std::string::npos);
}

// The command asks twice: whether to delete, then whether to keep the user's own library. So the
// answers y, n delete the library and y, y keep it.
TEST_F(CliCheck, DeletingThePackagesSaysTheLibraryGoesTooAndTheCheckFindsWhatItLeftListed) {
    struct Case {
        const char* name;
        std::vector<std::string> answers;  // to the terminal's questions
        bool libraryKept;
    };
    const Case cases[] = {
        {"the library deleted too", {"y", "n"}, false},
        {"the library kept", {"y", "y"}, true},
    };
    for (const Case& c : cases) {
        // Both cases use one game folder, so the packages and the list are put back first.
        // Game\Korvana is not cleared here: the first case must end with it empty, which its own
        // last steps verify.
        fs::remove_all(game / "Date");
        writeBytes(game / "Game" / "ClientZips.txt", "Aatrox.zip\r\nYasuo.zip\r\n");
        addAndMount("冰霜守卫.zip", {{"DATA/ward.dds", "w"}});
        writeBytes(game / "Date" / "bg" / "载入佐助.zip", "a built-in package");
        std::string typed;
        for (const std::string& answer : c.answers) typed += answer + "\n";
        // The answers have to be typed on a terminal, because without one the program takes a
        // question as answered with no.
        const ProgramRun deleted = runKorvanaOnTerminal(
            {"--config", (game.temp() / "config.ini").string(), "--game", game.root().string(), "delete-packages"}, {},
            typed);
        EXPECT_NE(deleted.out.find("美化包库（Date\\add）中有你自己添加的 1 个美化包"), std::string::npos)
            << c.name << ": " << deleted.out;
        EXPECT_FALSE(fs::exists(game / "Date" / "bg")) << c.name;
        EXPECT_EQ(fs::exists(game / "Date" / "add" / "冰霜守卫.zip"), c.libraryKept) << c.name;
        const ProgramRun check = korvana({"check"});
        // With the library kept, record, copy and list line still agree, so there is nothing to
        // repair.
        if (c.libraryKept) {
            EXPECT_EQ(check.exitStatus, 0) << c.name << ": " << check.out;
            continue;
        }
        // The package's line and copy stay behind with no record: the check finds them, the
        // repair takes them out.
        EXPECT_EQ(check.exitStatus, 1) << c.name;
        EXPECT_NE(check.out.find("没有任何挂载记录"), std::string::npos) << c.name << ": " << check.out;
        // Here --yes agrees to the deletion of the leftover copy, which the repair would otherwise
        // ask about.
        const ProgramRun repaired = korvana({"--yes", "check", "--repair"});
        EXPECT_EQ(repaired.exitStatus, 0) << repaired.out << repaired.err;
        EXPECT_EQ(game.resourceList().find("Korvana\\"), std::string::npos) << game.resourceList();
        // The iterator throws if the folder is gone, so this also requires the repair to empty
        // Game\Korvana without removing it.
        for (const auto& entry : fs::directory_iterator(game / "Game" / "Korvana"))
            ADD_FAILURE() << c.name << ": left " << entry.path();
        EXPECT_EQ(korvana({"check"}).exitStatus, 0) << c.name;
    }
}

TEST_F(CliCheck, ExitsZeroOnlyWhenNothingIsFoundAndRepairsAGameUpdate) {
    mountInterface({{"DATA/a.dds", "a"}});
    const ProgramRun clean = korvana({"check"});
    EXPECT_EQ(clean.exitStatus, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("没有发现问题"), std::string::npos) << clean.out;

    // The game's updater writes its own list back.
    writeBytes(game / "Game" / "ClientZips.txt", "Aatrox.zip\r\nYasuo.zip");
    // The copy and the record are still there and the list line alone is gone, which is what the
    // check calls an item lost to a game update.
    const ProgramRun found = korvana({"check"});
    EXPECT_EQ(found.exitStatus, 1);
    EXPECT_NE(found.out.find("游戏更新后，1 项美化已失效"), std::string::npos) << found.out;
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nYasuo.zip");  // the check changes nothing

    const ProgramRun repaired = korvana({"check", "--repair"});
    EXPECT_EQ(repaired.exitStatus, 0) << repaired.out << repaired.err;
    EXPECT_NE(repaired.out.find("[提示：] 修复完成："), std::string::npos) << repaired.out;
    // The updater's list had no break after Yasuo.zip. The repair must add one before its own
    // line, or the two names would run together as Yasuo.zipKorvana\kvui.zip.
    EXPECT_EQ(game.resourceList(), "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\kvui.zip\r\n");
    EXPECT_EQ(korvana({"check"}).exitStatus, 0);
}

// The list is bytes: a NUL, a lone carriage return, bytes of no code page and a last line
// without its break are the game's and survive every command that edits the list.
TEST_F(CliCheck, EveryByteOfTheGamesLinesSurvivesCheckRepairMountUnmountAndRestore) {
    // A carriage return without a line feed does not end a line, so this is one archive name and
    // not two.
    const std::string odd = "Brand.zip\rCaitlyn.zip";
    const std::string notGbk = "\xff\xfe\x80.zip";
    for (const std::string& archive : {odd, notGbk}) writeBytes(game / "Game" / archive, "game archive");
    // The explicit length keeps the NUL, at which a plain C string would stop: 12 bytes for the
    // Aatrox line and 11 for the Ahri line make 23. The last line has no break on purpose.
    const std::string gameLines = std::string("Aatrox.zip\r\nAhri\0.zip\r\n", 23) + odd + "\r\n" + notGbk + "\r\nYasuo.zip";
    mountInterface({{"DATA/a.dds", "a"}});
    // The game's updater writes its own list back.
    writeBytes(game / "Game" / "ClientZips.txt", gameLines);
    const ProgramRun found = korvana({"check"});
    EXPECT_EQ(found.exitStatus, 1);
    // The one problem is the lost mount. None of the odd lines may be counted as a finding, or the
    // number would be higher.
    EXPECT_NE(found.out.find("发现 1 个问题"), std::string::npos) << found.out;
    const ProgramRun repaired = korvana({"check", "--repair"});
    EXPECT_EQ(repaired.exitStatus, 0) << repaired.out << repaired.err;
    EXPECT_EQ(game.resourceList(), gameLines + "\r\nKorvana\\kvui.zip\r\n");
    const ProgramRun clean = korvana({"check"});
    EXPECT_EQ(clean.exitStatus, 0) << clean.out;

    const fs::path source = game.temp() / "sources" / "甲.zip";
    pythonZip(source, {{"DATA/b.dds", "b"}});
    ASSERT_EQ(korvana({"library", "add", source.string()}).exitStatus, 0);
    ASSERT_EQ(korvana({"library", "mount", "甲.zip"}).exitStatus, 0);
    // The library's copy does not keep the package's name. The name it was given is read from the
    // section get of add.ini, as the expected list line needs it.
    const std::string stored = iniRead(game / "Date" / "add" / "add.ini", "get", "甲.zip");
    // A library mount appends its line without a closing break, whereas the built-in mount and the
    // repair end theirs with one. The comparison is of exact bytes, so this difference is part of
    // the expectation.
    EXPECT_EQ(game.resourceList(), gameLines + "\r\nKorvana\\kvui.zip\r\nKorvana\\" + stored);
    EXPECT_EQ(korvana({"check"}).exitStatus, 0);
    ASSERT_EQ(korvana({"library", "unmount", "甲.zip"}).exitStatus, 0);
    EXPECT_EQ(game.resourceList(), gameLines + "\r\nKorvana\\kvui.zip\r\n");
    ASSERT_EQ(korvana({"restore", "界面美化"}).exitStatus, 0);
    // The break that the repair put after Yasuo.zip stays when the program's own line goes, so the
    // list ends up two bytes longer than the updater wrote it.
    EXPECT_EQ(game.resourceList(), gameLines + "\r\n");
    ASSERT_EQ(korvana({"mount", "界面美化", "安装萌系界面UI"}).exitStatus, 0);
    ASSERT_EQ(korvana({"--yes", "reset", "--only-ours"}).exitStatus, 0);
    EXPECT_EQ(game.resourceList(), gameLines + "\r\n");
}

// A file in Game\Korvana with neither a record nor a list line is deleted after a question. With
// no terminal the question counts as refused: the file stays and the status remains 1, so a script
// can tell that the repair is incomplete.
TEST_F(CliCheck, AnOrphanIsDeletedWithYesAndKeptWithoutAnAnswer) {
    pythonZip(game / "Game" / "Korvana" / "stray.zip", {{"a", "b"}});
    const ProgramRun asked = korvana({"check", "--repair"});
    EXPECT_EQ(asked.exitStatus, 1) << asked.out;
    EXPECT_NE(asked.err.find("（无终端输入，按“否”处理）"), std::string::npos) << asked.err;
    EXPECT_TRUE(fs::exists(game / "Game" / "Korvana" / "stray.zip"));
    const ProgramRun agreed = korvana({"--yes", "check", "--repair"});
    EXPECT_EQ(agreed.exitStatus, 0) << agreed.out;
    EXPECT_FALSE(fs::exists(game / "Game" / "Korvana" / "stray.zip"));
}

// Paths match regardless of letter case and of slash or backslash, and are shown as the first
// package spells them: data\menu\ICON.DDS counts as DATA/Menu/Icon.dds. Shared files are grouped
// by the exact set of packages holding them. In the second case x/a.dds is in all three packages
// and x/b.dds in the first and third, which gives two groups of one file.
TEST_F(CliCheck, ConflictsListEachSharedPathWithItsPackagesInListOrder) {
    struct Case {
        const char* name;
        // The packages are mounted in the order given here, and that becomes their order in the
        // game's list.
        std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> packages;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"two packages",
         {{"甲.zip", {{"DATA/Menu/Icon.dds", "1"}, {"DATA/solo.dds", "2"}}},
          {"乙.zip", {{"data\\menu\\ICON.DDS", "3"}}}},
         "“甲.zip”、“乙.zip”：1 个相同文件\n    DATA/Menu/Icon.dds\n"},
        {"three packages",
         {{"甲.zip", {{"x/a.dds", "1"}, {"x/b.dds", "2"}}},
          {"乙.zip", {{"X\\A.DDS", "3"}}},
          {"丙.zip", {{"x/B.dds", "4"}, {"x/a.dds", "5"}}}},
         "“甲.zip”、“乙.zip”、“丙.zip”：1 个相同文件\n    x/a.dds\n“甲.zip”、“丙.zip”：1 个相同文件\n    x/b.dds\n"},
    };
    for (const Case& c : cases) {
        // The previous case leaves its packages mounted, so the packages, the copies and the list
        // all have to be reset, or old packages would join the new groups.
        fs::remove_all(game / "Date");
        fs::remove_all(game / "Game" / "Korvana");
        writeBytes(game / "Game" / "ClientZips.txt", "Aatrox.zip\r\nYasuo.zip\r\n");
        for (const auto& [name, entries] : c.packages) addAndMount(name, entries);
        const ProgramRun run = korvana({"conflicts"});
        // Conflicts are information here and no failure, so the status is 0 even when some are
        // listed.
        EXPECT_EQ(run.exitStatus, 0) << c.name;
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << c.name << "\n" << run.out;
        EXPECT_NE(korvana({"check"}).out.find("已挂载的美化包中有相同的文件"), std::string::npos) << c.name;
    }
}

TEST_F(CliCheck, ShowListsAPackagesFilesWithTheirSizes) {
    // Info-ZIP as the package's maker.
    writeBytes(game.temp() / "tree" / "DATA" / "Menu" / "Icon.dds", std::string(1234, 'i'));
    writeBytes(game.temp() / "tree" / "DATA" / "a.txt", "ab");
    fs::create_directories(game / "Date" / "add");
    // The cd makes the stored names start at DATA/. With -r, Info-ZIP also stores entries for the
    // folders DATA/ and DATA/Menu/, which must not be counted: the listing expects 2 files and
    // 1234 + 2 = 1236 bytes.
    ASSERT_EQ(std::system(("cd '" + (game.temp() / "tree").string() + "' && zip -q -r '" +
                           (game.temp() / "包.zip").string() + "' DATA")
                              .c_str()),
              0);
    ASSERT_EQ(korvana({"library", "add", (game.temp() / "包.zip").string()}).exitStatus, 0);
    const ProgramRun library = korvana({"library", "show", "包.zip"});
    EXPECT_EQ(library.exitStatus, 0) << library.err;
    EXPECT_NE(library.out.find("“包.zip”中有 2 个文件，解压后共 1236 字节：\n"), std::string::npos) << library.out;
    EXPECT_NE(library.out.find("1234  DATA/Menu/Icon.dds\n"), std::string::npos) << library.out;
    // Sizes are aligned to the right, so the 2 is padded to the four digits of 1234.
    EXPECT_NE(library.out.find("   2  DATA/a.txt\n"), std::string::npos) << library.out;

    // The item is never mounted: show reads the package where it lies under Date.
    pythonZip(game / "Date" / "zrbk" / "白银变王者.zip", {{"DATA/Loading/frame.dds", "12345"}});
    const ProgramRun item = korvana({"show", "载入边框", "白银变王者"});
    EXPECT_EQ(item.exitStatus, 0) << item.err;
    EXPECT_NE(item.out.find("5  DATA/Loading/frame.dds"), std::string::npos) << item.out;

    writeBytes(game / "Date" / "zrbk" / "所有人变王者.zip", "not a zip");
    const ProgramRun broken = korvana({"show", "载入边框", "所有人变王者"});
    EXPECT_EQ(broken.exitStatus, 1);
    EXPECT_NE(broken.err.find("不是可读的 ZIP 文件"), std::string::npos) << broken.err;
    // An item the category does not have is a usage error, status 2, while a package missing from
    // the library gives status 1, as an unreadable one does.
    EXPECT_EQ(korvana({"show", "载入边框", "没有这一项"}).exitStatus, 2);
    EXPECT_EQ(korvana({"library", "show", "没有.zip"}).exitStatus, 1);
}

// A repair killed at any moment leaves a folder that the next repair brings to the same end.
TEST_F(CliCheck, ARepairKilledAtAnyMomentEndsInTheSameFolderAfterTheNextRepair) {
    // The fixed seed makes the package bytes the same on every run of the test. The moments of the
    // kills still vary, because the delays also depend on measured times.
    std::mt19937 random(20261214);
    // Packages of bytes that do not compress, packed by Info-ZIP: their copies take a while.
    const auto packTree = [&](const std::string& name, std::size_t size) {
        const fs::path tree = game.temp() / ("tree-" + name);
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        // The package's name goes into the path inside it, so the packages share no file and the
        // check has no conflict to report.
        writeBytes(tree / "DATA" / (name + ".dds"), bytes);
        const fs::path zip = game.temp() / "sources" / name;
        fs::create_directories(zip.parent_path());
        // EXPECT and not ASSERT, because the lambda returns a value and ASSERT can return none.
        EXPECT_EQ(std::system(("cd '" + tree.string() + "' && zip -q -r '" + zip.string() + "' DATA").c_str()), 0);
        return zip;
    };
    fs::create_directories(game / "Date" / "img");
    fs::copy_file(packTree("ui.zip", 1 << 20), game / "Date" / "img" / "安装萌系界面UI.zip");
    ASSERT_EQ(korvana({"mount", "界面美化", "安装萌系界面UI"}).exitStatus, 0);
    for (const char* name : {"甲.zip", "乙.zip"}) {
        ASSERT_EQ(korvana({"library", "add", packTree(name, 4 << 20).string()}).exitStatus, 0);
        ASSERT_EQ(korvana({"library", "mount", name}).exitStatus, 0);
    }
    // Drift: a game update, the library's copies deleted, an orphan, a killed run's temporary,
    // an entry torn from its file.
    writeBytes(game / "Game" / "ClientZips.txt", "Aatrox.zip\r\nYasuo.zip\r\nNew.zip");
    writeBytes(game / "Game" / "New.zip", "new game archive");
    // The built-in item's copy is spared, so the repair meets both kinds of loss: a copy whose
    // list line is gone, and packages with neither line nor copy.
    for (const auto& entry : fs::directory_iterator(game / "Game" / "Korvana"))
        if (entry.path().filename() != "kvui.zip") fs::remove(entry.path());
    pythonZip(game / "Game" / "Korvana" / "stray.zip", {{"s", "s"}});
    writeBytes(game / "Game" / ("ClientZips.txt.korvana-" + std::to_string(endedProcess()) + "-0.tmp"), "x");
    // Entry 3 gets a name and the count n is raised to 3, but there is no package file behind it.
    ASSERT_TRUE(iniWrite(game / "Date" / "add" / "add.ini", "add", "3", "丙.zip"));
    ASSERT_TRUE(iniWrite(game / "Date" / "add" / "add.ini", "n", "n", "3"));
    ASSERT_EQ(korvana({"check"}).exitStatus, 1);

    const fs::path drifted = game.temp() / "drifted";
    // The saved state lies beside the game folder, not inside it, so it survives remove_all and
    // stays out of the snapshots.
    fs::copy(game.root(), drifted, fs::copy_options::recursive);
    const auto restoreDrifted = [&] {
        fs::remove_all(game.root());
        fs::copy(drifted, game.root(), fs::copy_options::recursive);
    };
    const std::vector<std::string> repair = {"--config", (game.temp() / "config.ini").string(), "--game",
                                             game.root().string(), "--yes", "check", "--repair"};
    ASSERT_EQ(runKorvana(repair).exitStatus, 0);
    // One undisturbed repair of the same drift defines the right end state; each trial is compared
    // with it.
    const auto reference = folderSnapshot(game.root());
    ASSERT_EQ(korvana({"check"}).exitStatus, 0);

    const int trials = 40;
    int killedMidway = 0;
    // A first guess of 60 ms, replaced after each trial by the measured time of a full repair, so
    // the delays fit the machine.
    auto typicalRun = std::chrono::microseconds(60000);
    for (int trial = 0; trial < trials; ++trial) {
        restoreDrifted();
        const pid_t pid = startKorvana(repair);
        // The delay runs from 0 to one and a half times the last repair, at first 0 to 90 ms.
        // Kills thus reach the repair's last steps too, at the price of some that come after its
        // end.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (typicalRun.count() * 3 / 2 + 1)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Waiting first makes sure the process is gone before the next repair starts. A repair
        // that had already finished reports a normal exit and is not counted.
        killedMidway += WIFSIGNALED(status);
        const auto started = std::chrono::steady_clock::now();
        const ProgramRun again = runKorvana(repair);
        typicalRun = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        EXPECT_EQ(again.exitStatus, 0) << "trial " << trial << "\n" << again.out << again.err;
        EXPECT_EQ(folderSnapshot(game.root()), reference) << "trial " << trial;
    }
    std::printf("repair kills: %d (%d landed while it ran)\n", trials, killedMidway);
    // At least 11 of the 40 kills must hit a running repair, otherwise the trials would prove
    // little.
    EXPECT_GT(killedMidway, trials / 4) << "the kills should land inside the repair";
}

}  // namespace
}  // namespace korvana::test
