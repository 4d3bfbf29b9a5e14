// Looks saved and applied by the real program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/text/codepage.h"
#include "platform/text/ini.h"
#include "support/game_fixture.h"
#include "support/json_reading.h"
#include "support/python_zip.h"
#include "support/run_program.h"
#include "support/zip_builder.h"

namespace korvana::test {
namespace {

namespace fs = std::filesystem;

// Runs the korvana program on a temporary game folder and checks that a look, a set of mounts kept
// under a name, can be saved, applied, renamed, deleted, exported and imported. CliLook fills the
// folder and gives the tests helpers that run a command and read the resource list back;
// CliLookShare adds a second folder to import into. A test mounts a set, saves it, changes the
// mounts, then compares the list, the ini files and the output. Tests share no state, but within
// one test a command works on what the earlier ones left on disk.
class CliLook : public ::testing::Test {
protected:
    // The two item packages go straight into their category folders under Date, while the two
    // library packages are built elsewhere and brought in by the program itself, so that the
    // library's own records exist for them.
    void SetUp() override {
        for (const char* archive : {"Aatrox.zip", "Yasuo.zip"}) writeBytes(game / "Game" / archive, "game archive");
        pythonZip(game / "Date" / "img" / "安装萌系界面UI.zip", {{"DATA/ui.dds", "ui"}});
        pythonZip(game / "Date" / "zrbk" / "白银变王者.zip", {{"DATA/border.dds", "border"}});
        for (const char* name : {"冰霜守卫.zip", "我的界面.zip"}) {
            const fs::path source = game.temp() / "sources" / name;
            // Entry name and content both carry the package's name, so the two packages differ in
            // their bytes and a mix-up shows when they are compared.
            pythonZip(source, {{std::string("DATA/") + name + ".dds", name}});
            EXPECT_EQ(korvana({"library", "add", source.string()}).exitStatus, 0);
        }
    }
    std::vector<std::string> arguments(std::vector<std::string> args) const {
        // The global options go in front, so a test's own --yes or --no still stands before the
        // subcommand: {"--no", "look"} becomes --config ... --game ... --no look.
        args.insert(args.begin(), {"--config", (game.temp() / "config.ini").string(), "--game", game.root().string()});
        return args;
    }
    ProgramRun korvana(const std::vector<std::string>& args) const { return runKorvana(arguments(args)); }
    // The program's lines of the list, in order.
    std::string programLines() const {
        std::string lines;
        const std::string list = game.resourceList();
        // Each hit is cut at its '\r' and closed with '|': a list ending in Korvana\kvui.zip gives
        // "Korvana\kvui.zip|". On a last line without '\r' the length is npos - at, which substr
        // cuts down to the end of the text. Searching on from at + 1 keeps the same line from
        // being found twice.
        for (std::size_t at = list.find("Korvana\\"); at != std::string::npos; at = list.find("Korvana\\", at + 1))
            lines += list.substr(at, list.find('\r', at) - at) + "|";
        return lines;
    }
    std::string gameLines() const {
        std::string list = game.resourceList();
        // With no line of the program in the list, find gives npos and the whole list is returned.
        // A game line that had slipped behind a program line would be lacking here, so comparing
        // this text checks the place of the game's lines too.
        return list.substr(0, list.find("Korvana\\"));
    }
    void mountSet(const std::vector<std::vector<std::string>>& commands) const {
        // The order of the commands counts, because tests compare the order of the lines they lead
        // to. A failed ASSERT leaves only this helper: the remaining commands are skipped, but the
        // calling test goes on.
        for (const auto& command : commands) ASSERT_EQ(korvana(command).exitStatus, 0) << command[1];
    }
    GameFolderFixture game{"Aatrox.zip\r\nYasuo.zip\r\n"};
};

TEST_F(CliLook, ApplyingALookBringsBackItsLinesInTheirOrderAndLeavesTheGamesLines) {
    mountSet({{"library", "mount", "我的界面.zip"}, {"mount", "界面美化", "安装萌系界面UI"}, {"library", "mount", "冰霜守卫.zip"}});
    ASSERT_EQ(korvana({"look", "save", "甲"}).exitStatus, 0);
    const std::string saved = programLines();
    // From here to 甲 the program has to work in both directions: the border must go, the UI item
    // and 我的界面.zip must come back, and 冰霜守卫.zip, mounted in both looks, must end up in its saved
    // place.
    mountSet({{"restore", "界面美化"}, {"library", "unmount", "我的界面.zip"}, {"mount", "载入边框", "白银变王者"}});
    ASSERT_EQ(korvana({"look", "save", "乙"}).exitStatus, 0);
    const std::string other = programLines();
    // If both looks gave the same lines, an apply that did nothing would pass the comparisons
    // below.
    ASSERT_NE(saved, other);

    const ProgramRun applied = korvana({"look", "apply", "甲"});
    EXPECT_EQ(applied.exitStatus, 0) << applied.out << applied.err;
    EXPECT_EQ(programLines(), saved);
    EXPECT_EQ(gameLines(), "Aatrox.zip\r\nYasuo.zip\r\n");
    // The mount flags live in two files, into.ini for the items and add.ini for the library. The
    // border belongs to 乙 alone, so its flag must fall to 0, and 我的界面.zip belongs to 甲 alone, so
    // its flag must rise to 1.
    EXPECT_EQ(iniRead(game / "into.ini", "挂载", "载入边框"), "0");
    EXPECT_EQ(iniRead(game / "Date" / "add" / "add.ini", "挂载", "我的界面.zip"), "1");
    const ProgramRun listed = korvana({"look", "list"});
    EXPECT_NE(listed.out.find("甲  （当前）"), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find("乙  （当前）"), std::string::npos) << listed.out;
    const ProgramRun check = korvana({"check"});
    EXPECT_EQ(check.exitStatus, 0) << check.out;

    // The way back covers the opposite changes, and starts from a state that an apply made instead
    // of single mount commands.
    ASSERT_EQ(korvana({"look", "apply", "乙"}).exitStatus, 0);
    EXPECT_EQ(programLines(), other);
    EXPECT_EQ(korvana({"check"}).exitStatus, 0);
}

TEST_F(CliLook, AMissingPackageIsNamedAndOnlyAYesGoesOnWithoutIt) {
    mountSet({{"mount", "界面美化", "安装萌系界面UI"}, {"library", "mount", "冰霜守卫.zip"}});
    ASSERT_EQ(korvana({"look", "save", "甲"}).exitStatus, 0);
    // Both mounts are taken back before the item's package is deleted, so the apply has to mount
    // the item anew and cannot find it already in place.
    mountSet({{"restore", "界面美化"}, {"library", "unmount", "冰霜守卫.zip"}});
    fs::remove(game / "Date" / "img" / "安装萌系界面UI.zip");
    const std::string before = game.resourceList();
    // Declining must be more than an error message: the list is compared as a whole, so a look
    // applied in part, with 冰霜守卫.zip mounted, would fail here.
    const ProgramRun declined = korvana({"--no", "look", "apply", "甲"});
    EXPECT_EQ(declined.exitStatus, 1);
    EXPECT_NE(declined.err.find("界面UI：安装萌系界面UI"), std::string::npos) << declined.err;
    EXPECT_EQ(game.resourceList(), before);
    const ProgramRun accepted = korvana({"--yes", "look", "apply", "甲"});
    EXPECT_EQ(accepted.exitStatus, 0) << accepted.err;
    // kvui is the stored name of the UI item, whose package is gone. The second check needs some
    // other program line, which can only be 冰霜守卫.zip, the rest of the look.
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
    // Status 1 is a well-formed request that cannot be met, 2 a command line that is wrong in
    // itself. A look is stored as 方案/甲.ini, named after the look, so a slash or a control
    // character cannot be part of a name. No case succeeds, so 甲 and 乙 are both still there
    // afterwards and 丙 is still free.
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
    // This has to follow the table, whose cases count on 丙 not existing. The list must then show 丙
    // for the renamed 甲 and no trace of 乙.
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
    // A fixed seed gives the same series of delays in every run; where in the program's work a
    // kill falls still depends on the machine.
    std::mt19937 random(2026);
    int landed = 0;
    for (int i = 0; i < 40; ++i) {
        // Taking turns keeps most rounds real changes: applying the look that is already mounted
        // would leave little to interrupt.
        const char* target = i % 2 == 0 ? "甲" : "乙";
        const pid_t pid = startKorvana(arguments({"look", "apply", target}));
        // Waits 0 to 39999 microseconds, so the kill can come before the first write, in the
        // middle or after the program has ended. A process that has ended keeps its pid until
        // waitpid below, so the late kill cannot hit a stranger.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Counts only the processes that died from the signal; one that ended by itself before the
        // kill adds 0.
        landed += WIFSIGNALED(status);
        // The repair has to run before the list is read, since a killed apply may leave the folder
        // between two states. --yes answers what it asks.
        const ProgramRun repaired = korvana({"--yes", "check", "--repair"});
        const std::string now = programLines();
        // Either look is right: a kill before the change took hold leaves the look of an earlier
        // round, a later one the new look. A mixture of the two is what must not appear, and the
        // plain check after it must find nothing left to repair.
        EXPECT_TRUE(now == first || now == second) << i << ": " << now << "\n" << repaired.out;
        EXPECT_EQ(korvana({"check"}).exitStatus, 0) << i;
        EXPECT_EQ(gameLines(), "Aatrox.zip\r\nYasuo.zip\r\n") << i;
    }
    // Printed and not asserted, because the count depends on the speed of the machine.
    std::printf("kills that landed while the look was applied: %d of 40\n", landed);
}

// The program's lines of a folder's list with each library copy's stored name (which differs
// from folder to folder) turned back into its package's name.
std::string linesByPackageName(const GameFolderFixture& folder, const std::vector<std::string>& packages) {
    std::string lines;
    const std::string list = folder.resourceList();
    for (std::size_t at = list.find("Korvana\\"); at != std::string::npos; at = list.find("Korvana\\", at + 1)) {
        std::string line = list.substr(at, list.find('\r', at) - at);
        for (const std::string& package : packages)
            if (line == "Korvana\\" + iniRead(folder / "Date" / "add" / "add.ini", "get", package)) line = package;
        lines += line + "|";
    }
    return lines;
}

// The result is unpacked without a check, so pass only text that GBK can express.
std::string gbk(std::string_view text) { return *utf8ToGbkStrict(text); }

// Archives no packing tool makes on purpose, written byte by byte: a symbolic link, an entry whose
// directory record claims 2^60 unpacked bytes, one that unpacks to more than its record says.
constexpr const char* kCraftedZip = R"(
import struct, sys, zipfile, zlib
path, kind = sys.argv[1], sys.argv[2]
manifest = '[资源列表]\r\n1=冰霜守卫.zip\r\n'.encode('gbk')
if kind == 'link':
    with zipfile.ZipFile(path, 'w') as z:
        z.writestr('甲.ini', manifest)
        link = zipfile.ZipInfo('冰霜守卫.zip')
        link.create_system = 3
        link.external_attr = 0o120777 << 16
        z.writestr(link, '/etc/passwd')
    sys.exit(0)
out, central = bytearray(), bytearray()
def add(name, data, stated=None, zip64=None):
    global out, central
    packed, crc, fn, offset = zlib.compress(data)[2:-4], zlib.crc32(data), name.encode(), len(out)
    size = len(data) if stated is None else stated
    out += struct.pack('<IHHHHHIIIHH', 0x04034b50, 45, 0x800, 8, 0, 0, crc, len(packed), size, len(fn), 0) + fn + packed
    extra = b'' if zip64 is None else struct.pack('<HHQQ', 1, 16, zip64, len(packed))
    sizes = (len(packed), size) if zip64 is None else (0xFFFFFFFF, 0xFFFFFFFF)
    central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 45, 45, 0x800, 8, 0, 0, crc, *sizes, len(fn), len(extra),
                           0, 0, 0, 0, offset) + fn + extra
add('甲.ini', manifest)
if kind == 'zip64':
    add('冰霜守卫.zip', b'\0' * 1000, zip64=2**60)
else:
    add('冰霜守卫.zip', b'\0' * 1000000, stated=100)
start = len(out)
out += central + struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 2, 2, len(central), start, 0)
open(path, 'wb').write(out)
)";

// Plays two users: game makes and exports the look, other imports it. They have separate configs
// and roots, so the exported file is all that passes between them.
class CliLookShare : public CliLook {
protected:
    // The look 甲 of this folder: an item, both library packages in an order of their own.
    void saveAndExport(const fs::path& file) {
        // Mounting the item between the two packages gives lines in the order package, item,
        // package, so an import that put all items first or last would be noticed.
        mountSet({{"library", "mount", "我的界面.zip"}, {"mount", "界面美化", "安装萌系界面UI"},
                  {"library", "mount", "冰霜守卫.zip"}});
        ASSERT_EQ(korvana({"look", "save", "甲"}).exitStatus, 0);
        const ProgramRun exported = korvana({"look", "export", "甲", file.string()});
        ASSERT_EQ(exported.exitStatus, 0) << exported.out << exported.err;
    }
    // A folder with the game's built-in item packages but none of this library.
    ProgramRun onOther(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--config", (other.temp() / "config.ini").string(), "--game", other.root().string()});
        return runKorvana(args);
    }
    void SetUp() override {
        // GoogleTest calls only the most derived SetUp, so without this line game would have
        // neither archives nor packages. other gets the UI item but not the border, and its
        // library stays empty.
        CliLook::SetUp();
        for (const char* archive : {"Aatrox.zip", "Yasuo.zip"}) writeBytes(other / "Game" / archive, "game archive");
        pythonZip(other / "Date" / "img" / "安装萌系界面UI.zip", {{"DATA/ui.dds", "ui"}});
    }
    // Only names the path; the tests that export there create the folder first.
    fs::path shared() const { return game.temp() / "分享" / "甲.zip"; }
    GameFolderFixture other{"Aatrox.zip\r\nYasuo.zip\r\n"};
};

TEST_F(CliLookShare, AnExportedLookImportedElsewhereMountsTheSameLines) {
    fs::create_directories(shared().parent_path());
    saveAndExport(shared());
    const std::vector<std::string> packages{"冰霜守卫.zip", "我的界面.zip"};
    const std::string lines = linesByPackageName(game, packages);
    // Pins the expected order itself; the comparison further down would also hold if both folders
    // were wrong in the same way.
    ASSERT_EQ(lines, "我的界面.zip|Korvana\\kvui.zip|冰霜守卫.zip|");

    const ProgramRun imported = onOther({"look", "import", shared().string(), "--apply"});
    EXPECT_EQ(imported.exitStatus, 0) << imported.out << imported.err;
    EXPECT_EQ(linesByPackageName(other, packages), lines);
    // The stored names under Korvana may differ between the folders, but the copies in Date/add
    // must match byte for byte.
    for (const std::string& package : packages)
        EXPECT_EQ(readBytes(other / "Date" / "add" / package), readBytes(game / "Date" / "add" / package)) << package;
    EXPECT_EQ(readBytes(other / "Korvana" / "方案" / "甲.ini"), readBytes(game / "Korvana" / "方案" / "甲.ini"));
    EXPECT_EQ(onOther({"check"}).exitStatus, 0);

    // The same file again, under another name: the library has these bytes, nothing is added.
    const auto library = folderSnapshot(other / "Date" / "add");
    // With --no, a clash over a package name would be declined and exit with 1, as the next test
    // shows. Status 0 therefore means that the equal bytes were recognised. That 乙.ini equals
    // 甲.ini shows that a look's name is in the file name and not in its content.
    const ProgramRun again = onOther({"--no", "look", "import", shared().string(), "乙"});
    EXPECT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_EQ(folderSnapshot(other / "Date" / "add"), library);
    EXPECT_EQ(readBytes(other / "Korvana" / "方案" / "乙.ini"), readBytes(game / "Korvana" / "方案" / "甲.ini"));
}

TEST_F(CliLookShare, APackageOfTheSameNameWithOtherBytesIsAskedAndYesKeepsBoth) {
    fs::create_directories(shared().parent_path());
    saveAndExport(shared());
    const fs::path theirs = other.temp() / "theirs" / "冰霜守卫.zip";
    pythonZip(theirs, {{"DATA/other.dds", "other bytes"}});
    ASSERT_EQ(onOther({"library", "add", theirs.string()}).exitStatus, 0);
    // Taken once other has a 冰霜守卫.zip of its own, so the comparison after the declined import
    // covers that package, the look files and the list together.
    const auto before = folderSnapshot(other.root());

    const ProgramRun declined = onOther({"--no", "look", "import", shared().string()});
    EXPECT_EQ(declined.exitStatus, 1);
    EXPECT_NE(declined.err.find("美化包库中已有“冰霜守卫.zip”"), std::string::npos) << declined.err;
    EXPECT_EQ(folderSnapshot(other.root()), before);

    // The owner's package keeps its name and the incoming one becomes "冰霜守卫 (2).zip". The lines
    // are expected to be mounted as well, although --apply is not given.
    const ProgramRun kept = onOther({"--yes", "look", "import", shared().string()});
    EXPECT_EQ(kept.exitStatus, 0) << kept.err;
    EXPECT_EQ(readBytes(other / "Date" / "add" / "冰霜守卫.zip"), readBytes(theirs));
    EXPECT_EQ(readBytes(other / "Date" / "add" / "冰霜守卫 (2).zip"), readBytes(game / "Date" / "add" / "冰霜守卫.zip"));
    EXPECT_EQ(linesByPackageName(other, {"冰霜守卫 (2).zip", "我的界面.zip"}),
              "我的界面.zip|Korvana\\kvui.zip|冰霜守卫 (2).zip|");
    // The renaming has to reach the saved look too: entry 3, after 我的界面.zip and the UI item, would
    // otherwise name the owner's package, and a later apply would mount the wrong one.
    EXPECT_EQ(iniRead(other / "Korvana" / "方案" / "甲.ini", "资源列表", "3"), "冰霜守卫 (2).zip");
    EXPECT_EQ(onOther({"check"}).exitStatus, 0);
}

TEST_F(CliLookShare, ALookNameThatExistsIsAskedAndNoChangesNothing) {
    fs::create_directories(shared().parent_path());
    saveAndExport(shared());
    // Saved with nothing mounted, so this 甲 differs from the one in the file, and the last
    // comparison can tell whether it was replaced.
    ASSERT_EQ(onOther({"look", "save", "甲"}).exitStatus, 0);
    const auto before = folderSnapshot(other.root());
    const ProgramRun declined = onOther({"--no", "look", "import", shared().string()});
    EXPECT_EQ(declined.exitStatus, 1);
    EXPECT_NE(declined.err.find("方案“甲”已存在"), std::string::npos) << declined.err;
    EXPECT_EQ(folderSnapshot(other.root()), before);
    const ProgramRun replaced = onOther({"--yes", "look", "import", shared().string(), "--apply"});
    EXPECT_EQ(replaced.exitStatus, 0) << replaced.err;
    EXPECT_EQ(readBytes(other / "Korvana" / "方案" / "甲.ini"), readBytes(game / "Korvana" / "方案" / "甲.ini"));
}

TEST_F(CliLookShare, AnExportReplacesAFileOnlyWhenToldYesAndRefusesWhatCannotTravel) {
    fs::create_directories(shared().parent_path());
    writeBytes(shared(), "a file of the user's");
    // Saves the look and makes a reference copy. Comparing it with the second export below
    // requires that exporting the same look twice gives the same bytes.
    saveAndExport(game.temp() / "first.zip");
    const ProgramRun declined = korvana({"--no", "look", "export", "甲", shared().string()});
    EXPECT_EQ(declined.exitStatus, 1);
    EXPECT_EQ(readBytes(shared()), "a file of the user's");
    EXPECT_EQ(korvana({"--yes", "look", "export", "甲", shared().string()}).exitStatus, 0);
    EXPECT_EQ(readBytes(shared()), readBytes(game.temp() / "first.zip"));
    // No temporary is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(shared().parent_path()), fs::directory_iterator()), 1);

    // The look still names the package, but its file is gone. The export must name what is missing
    // and leave no unfinished archive behind.
    fs::remove(game / "Date" / "add" / "冰霜守卫.zip");
    const ProgramRun missing = korvana({"look", "export", "甲", (game.temp() / "second.zip").string()});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.err.find("方案需要的美化包不在美化包库中：冰霜守卫.zip"), std::string::npos) << missing.err;
    EXPECT_FALSE(fs::exists(game.temp() / "second.zip"));
    EXPECT_EQ(korvana({"look", "export", "丙", (game.temp() / "third.zip").string()}).exitStatus, 1);
}

TEST_F(CliLookShare, AHostileFileIsRefusedWithItsReasonAndChangesNothing) {
    const std::string package = zipHolding("art");
    const std::string manifest = gbk("[分类]\r\n界面UI=安装萌系界面UI\r\n[资源列表]\r\n1=界面UI\r\n2=冰霜守卫.zip\r\n");
    // Here the manifest's name and text are in GBK, without the third field; entries whose names
    // are written in UTF-8 set it to true. The cases so cover both ways of naming an entry.
    const auto withManifest = [&](std::string text) {
        return std::vector<ZipEntry>{{gbk("甲.ini"), gbk(text)}, {"冰霜守卫.zip", package, true}};
    };
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;  // empty: the file is written by the crafted-archive script
        const char* crafted;
        const char* said;
    };
    // Most cases take a sound share and break one rule: the list with a gap starts at 2, and the
    // oversized manifest is the sound one followed by 100000 semicolons. In the case with 新的.zip
    // and 坏的.zip the first package is good, so the snapshot check also proves that it was not left
    // in the library when the second failed.
    const std::vector<Case> cases = {
        {"no ZIP", {}, "", "不是有效的 ZIP 文件"},
        {"no manifest", {{"冰霜守卫.zip", package, true}}, nullptr, "缺少方案文件"},
        {"two manifests", {{"甲.ini", manifest, true}, {"乙.ini", manifest, true}, {"冰霜守卫.zip", package, true}},
         nullptr, "含有多个方案文件"},
        {"leaves the folder", {{"甲.ini", manifest, true}, {"../冰霜守卫.zip", package, true}}, nullptr, "不在顶层"},
        {"absolute", {{"甲.ini", manifest, true}, {"/tmp/冰霜守卫.zip", package, true}}, nullptr, "不在顶层"},
        {"in a folder", {{"甲.ini", manifest, true}, {"sub/冰霜守卫.zip", package, true}}, nullptr, "不在顶层"},
        {"backslash", {{"甲.ini", manifest, true}, {"sub\\冰霜守卫.zip", package, true}}, nullptr, "不在顶层"},
        {"a folder", {{"甲.ini", manifest, true}, {"sub/", "", true}, {"冰霜守卫.zip", package, true}}, nullptr,
         "含有文件夹"},
        {"a link", {}, "link", "链接"},
        {"a path in the list", withManifest("[资源列表]\r\n1=..\\..\\冰霜守卫.zip\r\n"), nullptr, "不是分类或美化包的文件名"},
        {"unknown category", withManifest("[分类]\r\n皮肤=安装萌系界面UI\r\n[资源列表]\r\n1=冰霜守卫.zip\r\n"), nullptr,
         "未知的分类"},
        {"unknown item", withManifest("[分类]\r\n界面UI=别人的界面\r\n[资源列表]\r\n1=冰霜守卫.zip\r\n"), nullptr,
         "没有内置的美化项"},
        {"unknown section", withManifest("[资源列表]\r\n1=冰霜守卫.zip\r\n[别的]\r\nx=1\r\n"), nullptr, "未知的节"},
        {"a gap in the list", withManifest("[资源列表]\r\n2=冰霜守卫.zip\r\n"), nullptr, "序号不连续"},
        {"a package not listed", withManifest("[分类]\r\n界面UI=安装萌系界面UI\r\n[资源列表]\r\n1=界面UI\r\n"), nullptr,
         "方案没有用到的文件"},
        {"a package missing", {{gbk("甲.ini"), gbk("[资源列表]\r\n1=冰霜守卫.zip\r\n")}}, nullptr, "缺少方案需要的美化包"},
        {"a manifest too large to be a look", {{"甲.ini", manifest + std::string(100000, ';'), true}}, nullptr,
         "方案文件过大"},
        {"a package that is no ZIP", {{"甲.ini", manifest, true}, {"冰霜守卫.zip", "not a zip", true}}, nullptr,
         "美化包“冰霜守卫.zip”：不是有效的 ZIP 文件"},
        {"a sound package, then one that is no ZIP",
         {{gbk("甲.ini"), gbk("[资源列表]\r\n1=新的.zip\r\n2=坏的.zip\r\n")}, {gbk("新的.zip"), package},
          {gbk("坏的.zip"), "not a zip"}},
         nullptr, "美化包“坏的.zip”：不是有效的 ZIP 文件"},
        {"a bomb claiming 2^60 bytes", {}, "zip64", "解压后需要"},
        {"a bomb larger than it says", {}, "understated", "已损坏"},
    };
    const fs::path file = game.temp() / "敌意.zip";
    for (const Case& c : cases) {
        fs::remove(file);
        // A case with entries is packed by writeZip, one naming a kind goes to the Python script,
        // and one with neither gets bytes that merely begin with PK. The script's understated kind
        // packs 1000000 zero bytes but records 100, so the directory alone does not give it away.
        if (!c.entries.empty()) writeZip(file, c.entries);
        else if (c.crafted && *c.crafted)
            ASSERT_EQ(runProgram("/usr/bin/python3", {"-c", kCraftedZip, file.string(), c.crafted}).exitStatus, 0) << c.what;
        else
            writeBytes(file, "PK but not a zip at all");
        const auto before = folderSnapshot(game.root());
        // --yes and --apply let the import go as far as it can, so a refusal comes from the file
        // and not from a declined question.
        const ProgramRun run = korvana({"--yes", "look", "import", file.string(), "--apply"});
        EXPECT_EQ(run.exitStatus, 1) << c.what << ": " << run.out;
        EXPECT_NE(run.err.find("导入方案失败："), std::string::npos) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.what << ": " << run.err;
        EXPECT_EQ(folderSnapshot(game.root()), before) << c.what;
    }
    // A sound one passes, so the refusals above are the cases' own faults.
    writeZip(file, withManifest("[分类]\r\n界面UI=安装萌系界面UI\r\n[资源列表]\r\n1=界面UI\r\n2=冰霜守卫.zip\r\n"));
    const ProgramRun sound = korvana({"--yes", "look", "import", file.string(), "丙"});
    EXPECT_EQ(sound.exitStatus, 0) << sound.err;
}

TEST_F(CliLookShare, UsageErrorsExitWithTwo) {
    struct Case {
        std::vector<std::string> command;
        const char* said;
    };
    // Neither a.zip nor a look 甲 exists here. Exporting an unknown look exits with 1, so status 2
    // shows that the arguments are judged before anything is looked up.
    const Case cases[] = {
        {{"look", "import"}, "缺少文件"},
        {{"look", "export", "甲"}, "缺少文件"},
        {{"look", "import", "a.zip", "甲", "乙"}, "多余的参数"},
        {{"look", "apply", "甲", "--json"}, "--json 只用于"},
        {{"look", "export", "甲", "a.zip", "--apply"}, "--apply 只用于"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = korvana(c.command);
        EXPECT_EQ(run.exitStatus, 2) << c.command[1];
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.command[1] << ": " << run.err;
    }
}

TEST_F(CliLook, ListAndShowGiveTheLooksAsJson) {
    mountSet({{"library", "mount", "我的界面.zip"}, {"mount", "界面美化", "安装萌系界面UI"},
              {"library", "mount", "冰霜守卫.zip"}});
    ASSERT_EQ(korvana({"look", "save", "甲"}).exitStatus, 0);
    mountSet({{"restore", "界面美化"}, {"library", "unmount", "我的界面.zip"}});
    // The quotation mark is a legal character in a name and has to be escaped in the JSON output.
    ASSERT_EQ(korvana({"look", "save", "乙\""}).exitStatus, 0);
    const ProgramRun listed = korvana({"look", "list", "--json"});
    EXPECT_EQ(listed.exitStatus, 0) << listed.err;
    // The strings are Python expressions over the parsed document d, so the output is checked by a
    // real JSON parser and not by searching its text.
    const Reading list = readDocument(listed.out, {"[l['name'] for l in d['looks']]", "[l['applied'] for l in d['looks']]",
                                                   "d['looks'][0]['items']", "d['looks'][0]['packages']",
                                                   "d['looks'][1]['packages']"});
    ASSERT_TRUE(list.parsed) << list.problem << listed.out;
    // 乙 comes first although 甲 was saved first, and it is the applied one, being the current
    // state. With no item mounted all six categories are still present, as null, and the packages
    // keep their mount order.
    EXPECT_EQ(list.values, (std::vector<std::string>{
                               "[\"乙\\\"\", \"甲\"]", "[true, false]",
                               "{\"大龙皮肤\": null, \"守卫皮肤\": null, \"技能边框\": null, \"界面UI\": null, "
                               "\"载入背景\": null, \"载入边框\": null}",
                               "[\"冰霜守卫.zip\"]", "[\"我的界面.zip\", \"冰霜守卫.zip\"]"}));
    const ProgramRun shown = korvana({"look", "show", "甲", "--json"});
    const Reading show = readDocument(shown.out, {"d['name']", "d['items']['界面UI']", "d['packages']"});
    ASSERT_TRUE(show.parsed) << show.problem << shown.out;
    EXPECT_EQ(show.values, (std::vector<std::string>{"甲", "安装萌系界面UI", "[\"我的界面.zip\", \"冰霜守卫.zip\"]"}));
    const ProgramRun none = korvana({"look", "show", "丙", "--json"});
    EXPECT_EQ(none.exitStatus, 1);
    // A script reading standard output gets nothing at all on failure, not half a document.
    EXPECT_EQ(none.out, "");
}

}  // namespace
}  // namespace korvana::test
