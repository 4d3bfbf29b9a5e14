// The real program under concurrency and sudden death: several processes on one game folder lose
// nothing, and a process killed at any moment leaves every file old or new, never half.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>

#include "platform/text/codepage.h"
#include "platform/text/ini.h"
#include "support/game_fixture.h"
#include "support/run_program.h"
#include "support/zip_builder.h"

namespace korvana {
namespace {

namespace fs = std::filesystem;
using test::GameFolderFixture;
using test::readBytes;
using test::writeBytes;

// Ties a mount to its traces: category and item are the command's arguments, folder and item place
// the package, entry and key are sought in ClientZips.txt and into.ini afterwards.
struct ListCategory {
    const char* category;
    const char* folder;  // below Date
    const char* item;
    const char* entry;   // its line in the list
    const char* key;     // its [挂载] key
};
const ListCategory kListCategories[] = {
    {"界面美化", "img", "安装萌系界面UI", "Korvana\\kvui.zip", "界面UI"},
    {"载入边框", "zrbk", "白银变王者", "Korvana\\zrbk.zip", "载入边框"},
    {"载入背景", "bg", "载入佐助", "Korvana\\bg.zip", "载入背景"},
};

// Googletest builds a new fixture for each test, so no test sees another's game folder. start()
// returns at once and its caller must reap the process; run() waits.
class Robustness : public ::testing::Test {
protected:
    // Processes of one desktop differ in their runtime folder (the window under the session, a
    // command from cron or su with none): the i-th process gets one of three.
    std::vector<std::string> runtimeOf(std::size_t i) const {
        // From i = 0 the choice goes run-a, run-b, none, run-a. Processes started together thus
        // differ here, and a lock kept only in the runtime folder would not hold them all apart.
        if (i % 3 == 2) return {"XDG_RUNTIME_DIR"};
        const fs::path folder = game.temp() / (i % 3 ? "run-b" : "run-a");
        fs::create_directories(folder);
        return {"XDG_RUNTIME_DIR=" + folder.string()};
    }
    pid_t start(const std::vector<std::string>& arguments, std::size_t i) const {
        return test::startKorvana(withFolders(arguments), runtimeOf(i));
    }
    std::vector<std::string> withFolders(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(),
                         {"--config", (game.temp() / "config.ini").string(), "--game", game.root().string()});
        return arguments;
    }
    int run(const std::vector<std::string>& arguments) const {
        const pid_t pid = test::startKorvana(withFolders(arguments));
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void writePackages(const std::string& filling) {
        // Only the first character of filling counts. The file is the key and 200000 copies of
        // that character, so going from "a" to "b" changes the bytes but not the size.
        for (const auto& c : kListCategories)
            writeBytes(game / "Date" / c.folder / (std::string(c.item) + ".zip"),
                       std::string(c.key) + std::string(200000, filling[0]));
    }
    GameFolderFixture game;
};

TEST_F(Robustness, ConcurrentMountsOfDifferentCategoriesLoseNothing) {
    writePackages("a");
    const int trials = 40;
    int lostLines = 0, lostKeys = 0;
    for (int trial = 0; trial < trials; ++trial) {
        // Each trial starts with none of the three entries; without this reset, a line or key left
        // by the trial before would hide a loss.
        writeBytes(game / "Game" / "ClientZips.txt", "Aatrox.zip\r\nYasuo.zip\r\n");
        fs::remove(game / "into.ini");
        std::vector<pid_t> running;
        // All three are started before one is waited for, so that their writes to the shared files
        // can overlap. running.size() is read before push_back adds, giving the indexes 0, 1 and
        // 2.
        for (const auto& c : kListCategories) running.push_back(start({"mount", c.category, c.item}, running.size()));
        for (const pid_t pid : running) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const std::string list = game.resourceList();
        const std::string into = readBytes(game / "into.ini");
        for (const auto& c : kListCategories) {
            lostLines += list.find(c.entry) == std::string::npos;
            // into.ini is searched as raw GBK bytes, hence the conversion from UTF-8; the
            // comparison adds 1 for a miss and 0 for a hit.
            lostKeys += into.find(*utf8ToGbkStrict(std::string(c.key) + "=1")) == std::string::npos;
        }
    }
    std::printf("concurrent trials: %d of %zu mounts at once; lost list lines: %d; lost into.ini keys: %d\n", trials,
                std::size(kListCategories), lostLines, lostKeys);
    EXPECT_EQ(lostLines, 0);
    EXPECT_EQ(lostKeys, 0);
}

TEST_F(Robustness, ConcurrentLibraryAddsAndDeletesLoseNothing) {
    const std::vector<std::string> names = {"甲.zip", "乙.zip", "丙.zip"};
    fs::create_directories(game.temp() / "in");
    for (const auto& name : names) test::writeZip(game.temp() / "in" / name, {{"Game/" + name + ".dds", "x"}});
    test::writeZip(game.temp() / "in" / "old.zip", {{"Game/old.dds", "o"}});
    const int trials = 15;
    int lost = 0, leftOver = 0;
    for (int trial = 0; trial < trials; ++trial) {
        fs::remove_all(game / "Date" / "add");
        ASSERT_EQ(run({"library", "add", (game.temp() / "in" / "old.zip").string()}), 0);
        // Three adds and a delete at once: each rewrites the whole order of add.ini.
        std::vector<pid_t> running;
        for (const auto& name : names)
            running.push_back(start({"library", "add", (game.temp() / "in" / name).string()}, running.size()));
        running.push_back(start({"--yes", "library", "delete", "old.zip"}, running.size()));
        for (const pid_t pid : running) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const IniDocument index = IniDocument::parse(readBytes(game / "Date" / "add" / "add.ini"));
        std::vector<std::string> order;
        // The count stands under n in [n], the names under 1 to n in [add]. An empty count reads
        // as 0 and leaves the order empty, so that all the adds count as lost.
        for (int i = 1; i <= std::atoi(index.get("n", "n").c_str()); ++i) order.push_back(index.get("add", std::to_string(i)));
        // A count other than 1 is an error: a name listed twice is caught as well as one left out.
        for (const auto& name : names) lost += std::count(order.begin(), order.end(), name) != 1;
        leftOver += std::count(order.begin(), order.end(), "old.zip");
        EXPECT_EQ(order.size(), names.size()) << "trial " << trial;
    }
    std::printf("concurrent library trials: %d of %zu adds and a delete at once; lost entries: %d; deleted entries "
                "left: %d\n", trials, names.size(), lost, leftOver);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(leftOver, 0);
}

// The files an operation may change, as bytes ("<missing>" when absent).
std::map<std::string, std::string> snapshot(const GameFolderFixture& game) {
    // The same three names come back every time, which the later lookups with at() rely on.
    // Mounted packages are not among them; those are judged by size.
    return {{"ClientZips.txt", game.resourceList()},
            {"into.ini", readBytes(game / "into.ini")},
            {"add.ini", readBytes(game / "Date" / "add" / "add.ini")}};
}

std::vector<fs::path> temporariesIn(const fs::path& root) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename().string().find(".korvana-") != std::string::npos &&
            entry.path().extension() == ".tmp")
            found.push_back(entry.path());
    return found;
}

TEST_F(Robustness, AProcessKilledAtAnyMomentLeavesEveryFileOldOrNew) {
    writePackages("a");
    fs::create_directories(game.temp() / "in");
    test::writeZip(game.temp() / "in" / "own.zip", {{"Game/own.dds", std::string(300000, 'o'), false, true}});
    const auto ownSize = fs::file_size(game.temp() / "in" / "own.zip");
    ASSERT_EQ(run({"library", "add", (game.temp() / "in" / "own.zip").string()}), 0);
    const std::vector<std::vector<std::string>> operations = {
        {"mount", "界面美化", "安装萌系界面UI"}, {"mount", "载入背景", "载入佐助"}, {"restore", "界面美化"},
        {"library", "mount", "own.zip"},       {"library", "unmount", "own.zip"}, {"--yes", "reset"},
        {"mount", "载入边框", "白银变王者"},     {"restore", "载入背景"},
    };
    // The fixed seed repeats the sequence of operations from run to run; the kill moments still
    // vary, as they scale with measured time.
    std::mt19937 random(20261213);
    const int kills = 300;
    int killedMidway = 0, corruptions = 0, brokenLines = 0, temporariesLeft = 0;
    auto typicalRun = std::chrono::microseconds(20000);
    for (int i = 0; i < kills; ++i) {
        const auto& operation = operations[random() % operations.size()];
        // New package bytes every time, so that a mounted copy is old or new as well.
        if (i % 2 == 0) writePackages(i % 4 == 0 ? "a" : "b");
        const auto before = snapshot(game);
        const pid_t pid = start(operation, static_cast<std::size_t>(i));
        // The delay lies between 0 and one and a half times the last measured run: the first 20000
        // gives 0 to 30000 microseconds. The upper part lets some kills come after the program's
        // end.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (typicalRun.count() * 3 / 2 + 1)));
        ::kill(pid, SIGKILL);
        // Reaping makes sure the process is gone before its files are read. One that had already
        // ended keeps its pid until here, so the kill cannot hit a stranger, and WIFSIGNALED then
        // gives 0.
        int status = 0;
        ::waitpid(pid, &status, 0);
        killedMidway += WIFSIGNALED(status);
        const auto killed = snapshot(game);

        // The next write of the same files: it finishes the operation.
        const auto started = std::chrono::steady_clock::now();
        run(operation);
        typicalRun = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        const auto after = snapshot(game);
        for (const auto& [name, bytes] : killed) {
            // Each file is judged alone: a new ClientZips.txt beside an old into.ini passes, while
            // a half-written file matches neither snapshot.
            if (bytes != before.at(name) && bytes != after.at(name)) {
                ++corruptions;
                ADD_FAILURE() << "kill " << i << " (" << operation[0] << "): " << name << " is neither old nor new";
            }
        }
        // Every listed program line names a whole package.
        const std::string list = game.resourceList();
        // The prefix is 8 bytes: for "Korvana\kvui.zip" at 0 with '\r' at 16, the name takes 16 -
        // 0 - 8 = 8 bytes. With no '\r' the length is huge and substr stops at the end of the
        // list.
        for (size_t at = list.find("Korvana\\"); at != std::string::npos; at = list.find("Korvana\\", at + 1)) {
            const std::string name = list.substr(at + 8, list.find('\r', at) - at - 8);
            const std::string mounted = readBytes(game / "Game" / "Korvana" / name);
            // The sizes count UTF-8 bytes, 8 for the first key and 12 for the other two, so a
            // whole package has 200008 or 200012 bytes, or the size of own.zip.
            const bool whole = mounted.size() == 200000 + std::string("界面UI").size() ||
                               mounted.size() == 200000 + std::string("载入边框").size() ||
                               mounted.size() == 200000 + std::string("载入背景").size() || mounted.size() == ownSize;
            if (!whole) {
                ++brokenLines;
                ADD_FAILURE() << "kill " << i << ": the list names " << name << ", which is missing or partial";
            }
        }
        // Looked for only after the second run, since a killed process cannot remove its own
        // temporary file; the next write has to.
        const auto left = temporariesIn(game.root());
        temporariesLeft += static_cast<int>(left.size());
        for (const auto& path : left) ADD_FAILURE() << "kill " << i << ": left " << path;
    }
    std::printf("kills: %d (%d landed while the program ran); corruptions: %d; listed missing or partial: %d; "
                "temporary files left after the next write: %d\n",
                kills, killedMidway, corruptions, brokenLines, temporariesLeft);
    // Of 300 kills at least 101 must hit a live process; otherwise the zero counts would prove
    // little.
    EXPECT_GT(killedMidway, kills / 3) << "the kills should land inside the operations";
}

}  // namespace
}  // namespace korvana
