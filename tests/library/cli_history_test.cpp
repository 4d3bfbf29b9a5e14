// korvana undo and history on a copy of the demo folder: every kind of operation is undone whole
// (every file of the folder compared, bytes and all), and the undo is undone again.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace korvana {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;

using FolderFiles = std::map<std::string, std::string>;

// Every regular file below root by its relative path, with its bytes; keep decides which count.
FolderFiles filesBelow(const fs::path& root, const std::function<bool(const std::string&)>& keep = {}) {
    // With no keep given the std::function is empty, and every file counts.
    FolderFiles files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Folders are skipped, so an empty folder left over or missing is not seen as a
        // difference.
        if (!entry.is_regular_file()) continue;
        const std::string relative = fs::relative(entry.path(), root).string();
        if (!keep || keep(relative)) files.emplace(relative, readBytes(entry.path()));
    }
    return files;
}

// The paths whose files differ between a and b (missing on one side included): what a failure shows.
std::vector<std::string> differences(const FolderFiles& a, const FolderFiles& b) {
    // The first loop finds files that changed or are missing in b, the second those only in b, so
    // no path appears twice. For a = {x:1, y:2} and b = {y:3, z:4} the result is x, y, z.
    std::vector<std::string> paths;
    for (const auto& [path, bytes] : a)
        if (const auto found = b.find(path); found == b.end() || found->second != bytes) paths.push_back(path);
    for (const auto& [path, bytes] : b)
        if (!a.count(path)) paths.push_back(path);
    return paths;
}

// The built-in packages and previews below Date are not kept (they can be downloaded again);
// the library's own files there are.
bool libraryOrOutsideDate(const std::string& relative) {
    // "Game/ClientZips.txt" and "Date/add/add.ini" count at once. Other files below Date count
    // only if their path contains one of the demo library's package names, so "Date/bg/星空载入背景.zip"
    // does and a built-in package does not.
    if (!relative.starts_with("Date/") || relative.starts_with("Date/add/")) return true;
    for (const char* own : {"星空载入背景", "我的界面", "冰霜守卫"})
        if (relative.find(own) != std::string::npos) return true;
    return false;
}

// The demo folder is built once by the program itself and copied afresh for each test, so tests
// may change their copy freely without affecting one another.
class CliHistory : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The program puts the demo below XDG_DATA_HOME, at korvana/demo, which is where SetUp
        // copies it from. HOME and the state folder point into the same temporary folder to keep
        // the user's own files out of it.
        demoHome = std::make_unique<test::TempDir>();
        const auto r = test::runKorvana({"--demo-reset", "status"}, {"XDG_DATA_HOME=" + demoHome->path().string(),
                                                                     "XDG_STATE_HOME=" + (demoHome->path() / "state").string(),
                                                                     "HOME=" + demoHome->path().string()});
        ASSERT_EQ(r.exitStatus, 0) << r.err;
    }
    // A static member would otherwise live until the program ends.
    static void TearDownTestSuite() { demoHome.reset(); }

    void SetUp() override {
        // Without an overwrite option this copy fails on files that already exist, so anyone
        // calling SetUp again must remove the game folder first.
        fs::copy(demoHome->path() / "korvana" / "demo", game, fs::copy_options::recursive);
    }

    // The arguments are taken by value because the global options are put in front of them.
    // Configuration, state and home all lie in the test's own folder, and with no display and no
    // Wine prefix the result does not depend on the machine.
    test::ProgramRun run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--game", game.string(), "--config", (temp.path() / "c.ini").string()});
        return test::runKorvana(args, {"HOME=" + temp.path().string(), "XDG_STATE_HOME=" + (temp.path() / "state").string(),
                                       "XDG_CONFIG_HOME=" + (temp.path() / "xdg").string(), "DISPLAY=",
                                       "WAYLAND_DISPLAY=", "WINEPREFIX=" + (temp.path() / "no-prefix").string()});
    }
    std::string mountedCopyOf(const std::string& prefix) const {
        // Only the beginning of the name can be known: the digits after the pinyin differ from
        // copy to copy. The result is empty if nothing matches, which callers have to check.
        for (const auto& entry : fs::directory_iterator(game / "Game" / "Korvana"))
            if (entry.path().filename().string().starts_with(prefix)) return entry.path().filename().string();
        return {};
    }

    static inline std::unique_ptr<test::TempDir> demoHome;
    // Must stay declared before game, whose initial value uses it; members are initialized in the
    // order of their declaration.
    test::TempDir temp;
    fs::path game = temp.path() / "demo";
};

struct UndoCase {
    const char* name;
    std::vector<std::vector<std::string>> before;  // commands that lay the folder out first
    std::vector<std::string> operation;
    // Set where the operation removes the built-in packages, which undo does not bring back. The
    // comparison then leaves them out; otherwise every file counts.
    bool builtInPackagesGone = false;
};

TEST_F(CliHistory, EachKindOfOperationIsUndoneWholeAndTheUndoItself) {
    const std::string added = (temp.path() / "in" / "新界面.zip").string();
    writeBytes(added, test::zipHolding("new"));
    // The same name as a package already in the demo library, so adding it is a replacement,
    // confirmed by --yes.
    const std::string update = (temp.path() / "update" / "我的界面.zip").string();
    writeBytes(update, test::zipHolding("newer"));
    // Commands in the first list give the operation something to act on: a restore needs a mounted
    // item, and "look apply" needs a saved look and a folder that has since moved away from it.
    const std::vector<UndoCase> cases = {
        {"mount a category's item", {}, {"mount", "界面美化", "安装萌系界面UI"}},
        {"restore a category", {{"mount", "界面美化", "安装萌系界面UI"}}, {"restore", "界面美化"}},
        {"reset, only ours", {{"mount", "载入背景", "载入宇宙Ⅰ"}}, {"--yes", "reset", "--only-ours"}},
        {"reset, everything", {{"mount", "界面美化", "安装萌系界面UI"}}, {"--yes", "reset", "--all"}},
        {"delete-packages", {}, {"--yes", "delete-packages"}, true},
        {"library add", {}, {"library", "add", added}},
        {"library add of a newer version", {}, {"--yes", "library", "add", update}},
        {"library mount", {}, {"library", "mount", "我的界面.zip"}},
        {"library unmount", {}, {"library", "unmount", "冰霜守卫.zip"}},
        {"library delete", {}, {"--yes", "library", "delete", "我的界面.zip"}},
        {"library delete of a mounted package", {}, {"--yes", "library", "delete", "冰霜守卫.zip"}},
        {"library delete of an assigned package", {}, {"--yes", "library", "delete", "星空载入背景.zip"}},
        {"library assign", {}, {"library", "assign", "我的界面.zip", "界面UI"}},
        {"library unassign", {}, {"library", "unassign", "星空载入背景.zip"}},
        {"library stamp", {}, {"library", "stamp", "我的界面.zip"}},
        {"library repair", {}, {"library", "repair"}},
        {"look save", {}, {"look", "save", "乙"}},
        {"look apply", {{"look", "save", "甲"}, {"library", "unmount", "冰霜守卫.zip"}, {"mount", "界面美化", "安装萌系界面UI"}},
         {"--yes", "look", "apply", "甲"}},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the untouched demo and without the state of the case before, so
        // that "undo" can only reach this case's commands.
        fs::remove_all(game);
        fs::remove_all(temp.path() / "state");
        SetUp();
        for (const auto& command : c.before) ASSERT_EQ(run(command).exitStatus, 0);
        // Reads the folder anew at each call, always with the same selection of files, so the
        // snapshots can be compared with one another.
        const auto compared = [&] { return c.builtInPackagesGone ? filesBelow(game, libraryOrOutsideDate) : filesBelow(game); };
        // Taken after the preparing commands, so one undo must stop exactly here and not take
        // those back as well.
        const FolderFiles before = compared();
        auto r = run(c.operation);
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        const FolderFiles after = compared();
        // An operation that changed nothing would make the undo checks below pass without proving
        // anything.
        ASSERT_NE(after, before);

        r = run({"undo"});
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_NE(r.out.find("[撤销] 已撤销 "), std::string::npos) << r.out;
        // Comparing the list of differing paths keeps a failure readable; comparing the maps would
        // print the bytes of whole packages.
        EXPECT_EQ(differences(compared(), before), std::vector<std::string>{});

        // The undo is itself an operation that can be undone, hence the doubled word in the
        // message. The folder must return to the state after the operation.
        r = run({"undo"});
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_NE(r.out.find("[撤销] 已撤销 撤销 "), std::string::npos) << r.out;
        EXPECT_EQ(differences(compared(), after), std::vector<std::string>{});
    }
}

TEST_F(CliHistory, CheckRepairIsUndone) {
    // A package file that no index entry names joins the library on repair.
    writeBytes(game / "Date" / "add" / "外来.zip", test::zipHolding("x"));
    // The foreign file is already in place in this snapshot, so the undo must take back the index
    // entry but leave the file where it is.
    const FolderFiles before = filesBelow(game);
    ASSERT_EQ(run({"--yes", "check", "--repair"}).exitStatus, 0);
    ASSERT_NE(filesBelow(game), before);
    const auto r = run({"undo"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(differences(filesBelow(game), before), std::vector<std::string>{});
}

TEST_F(CliHistory, AfterTheGameRewroteTheListUndoKeepsTheGamesLinesAndBringsOursBack) {
    // The name has to be read while the package is still mounted, since unmounting takes the copy
    // out of the folder.
    const std::string copy = mountedCopyOf("bingshuang");
    ASSERT_FALSE(copy.empty());
    // The game's list names our copies with a backslash, also where the folder itself is reached
    // with slashes.
    const std::string ours = "Korvana\\" + copy;
    ASSERT_EQ(run({"library", "unmount", "冰霜守卫.zip"}).exitStatus, 0);
    // The game's updater writes a list of its own.
    writeBytes(game / "Game" / "ClientZips.txt", "Aatrox.zip\r\nNew.zip\r\n");
    const auto r = run({"undo"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // The list is merged and not restored: the two lines the game wrote stay first and in order,
    // including the new one, and our line is put back at the end with no line break after it.
    EXPECT_EQ(readBytes(game / "Game" / "ClientZips.txt"), "Aatrox.zip\r\nNew.zip\r\n" + ours);
    EXPECT_NE(r.out.find("游戏的行保持原样"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(game / "Game" / "Korvana" / copy));
    EXPECT_NE(run({"library"}).out.find("冰霜守卫.zip | 已挂载"), std::string::npos);
}

TEST_F(CliHistory, UndoOfSeveralStepsGoesBackBeforeTheOldestOfThem) {
    const FolderFiles before = filesBelow(game);
    ASSERT_EQ(run({"library", "unmount", "冰霜守卫.zip"}).exitStatus, 0);
    ASSERT_EQ(run({"--yes", "library", "delete", "冰霜守卫.zip"}).exitStatus, 0);
    ASSERT_EQ(run({"mount", "界面美化", "安装萌系界面UI"}).exitStatus, 0);
    // The steps go back from the newest: the mount, the deletion, then the unmounting. The message
    // names the last of these, as the folder returns to the moment before it.
    auto r = run({"undo", "3"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.out.find("已撤销 3 步（到“卸载 冰霜守卫.zip”之前）"), std::string::npos) << r.out;
    EXPECT_EQ(differences(filesBelow(game), before), std::vector<std::string>{});
}

TEST_F(CliHistory, HistoryListsEachPointOnOneLineNewestFirst) {
    ASSERT_EQ(run({"library", "unmount", "冰霜守卫.zip"}).exitStatus, 0);
    ASSERT_EQ(run({"library", "mount", "我的界面.zip"}).exitStatus, 0);
    // What changes nothing leaves no point.
    ASSERT_EQ(run({"check"}).exitStatus, 0);
    auto r = run({"history"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    // The line break and the blanks around the number tie the match to the start of a line, so a
    // digit inside a file name cannot be taken for a point.
    const std::size_t first = r.out.find("\n  1  ");
    const std::size_t second = r.out.find("\n  2  ");
    ASSERT_NE(first, std::string::npos) << r.out;
    ASSERT_NE(second, std::string::npos) << r.out;
    // Three commands ran but only two points exist, as the plain check left none.
    EXPECT_EQ(r.out.find("\n  3  "), std::string::npos) << r.out;
    // The text between the two numbers belongs to point 1 alone, so finding the mount there proves
    // that the newest comes first.
    const std::string newest = r.out.substr(first, second - first);
    // The names are compared up to the pinyin, as the digits after it vary. "+" marks a line that
    // came into the resource list, "-" one that left it.
    EXPECT_NE(newest.find("挂载 我的界面.zip：资源列表 +Korvana\\wodejiemian"), std::string::npos) << newest;
    EXPECT_NE(r.out.substr(second).find("卸载 冰霜守卫.zip：资源列表 -Korvana\\bingshuang"), std::string::npos) << r.out;

    r = run({"history", "--json"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.out.find(R"("points":[{"number":1,)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"("operation":"卸载 冰霜守卫.zip")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"("dropped":0)"), std::string::npos) << r.out;
}

TEST_F(CliHistory, UndoRefusesWhatItCannotDo) {
    struct Refusal {
        std::vector<std::string> args;
        // 2 stands for arguments that make no sense, such as "0" or "x"; 1 for a proper request
        // that cannot be met.
        int status;
        const char* said;
    };
    const std::vector<Refusal> refusals = {
        {{"undo"}, 1, "没有可以撤销的操作"},
        {{"undo", "0"}, 2, "步数应为正整数：0"},
        {{"undo", "x"}, 2, "步数应为正整数：x"},
        {{"undo", "1", "2"}, 2, "多余的参数"},
    };
    // No operation has run yet in this test, which is what makes the plain "undo" fail.
    for (const Refusal& refusal : refusals) {
        const auto r = run(refusal.args);
        EXPECT_EQ(r.exitStatus, refusal.status) << refusal.args.back();
        EXPECT_NE(r.err.find(refusal.said), std::string::npos) << r.err;
    }
    // One operation gives one point, so asking for two steps is one too many. The request is
    // refused and the message says how many there are.
    ASSERT_EQ(run({"library", "unmount", "冰霜守卫.zip"}).exitStatus, 0);
    const auto r = run({"undo", "2"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("只有 1 个还原点，不能撤销 2 步"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace korvana
