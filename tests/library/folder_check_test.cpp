// The state check over folders that drifted the ways real ones drift, and the folder its repair
// leaves, compared whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "game/category_mount.h"
#include "library/adding.h"
#include "library/library_index.h"
#include "library/mounting.h"
#include "library/folder_check.h"
#include "library_fixture.h"
#include "platform/fs/folder_lock.h"
#include "platform/text/codepage.h"
#include "platform/text/ini.h"
#include "platform/text/text.h"
#include "support/python_zip.h"
#include "support/run_program.h"

namespace korvana::test {
namespace {

namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::string>;
using enum FindingKind;

// Snapshots hold raw bytes and into.ini is GBK, so text to be replaced in them must be converted
// first. A character without a GBK form makes value() throw, which ends the test.
std::string gbk(const std::string& utf8) { return utf8ToGbkStrict(utf8).value(); }

// A game folder in good order: the game's two archives, the interface category mounted, the
// library package 甲 mounted and 乙 only added.
class StateCheckTest : public ::testing::Test {
protected:
    // The current category is set before each kind of work: the interface for the category mount,
    // then the library for adding and mounting packages. The healthy snapshot is taken last, so it
    // contains all of it.
    void SetUp() override {
        writeBytes(f.path("Game/Aatrox.zip"), "game archive");
        writeBytes(f.path("Game/Yasuo.zip"), "game archive");
        pythonZip(f.path("Date/img/安装萌系界面UI.zip"), {{"DATA/Menu/Icon.dds", "ui"}, {"DATA/Menu/Bar.dds", "bar"}});
        WindowState& state = f.state;
        state.currentCategory.set("界面美化");
        OptionList& items = state.组合框界面UI;
        const auto all = items.items();
        // The item is found by its text and chosen by its position, so the test does not rely on
        // where the list shows it.
        items.setCurrentIndex(static_cast<int>(std::find(all.begin(), all.end(), "安装萌系界面UI") - all.begin()));
        mountCategoryItem(state, gameOf(state), f.notice, f.downloads);
        state.currentCategory.set(kLibraryCategory);
        // data\menu\ICON.dds and the interface package's DATA/Menu/Icon.dds differ in case and in
        // slashes but count as one file. This is the single conflict that the tests expect.
        addPackage("甲.zip", {{"data\\menu\\ICON.dds", "jia"}, {"DATA/Sounds/a.wav", "wav"}});
        addPackage("乙.zip", {{"DATA/Other/b.dds", "yi"}});
        // 乙 was added last, so 甲 is selected explicitly before the mount.
        f.select("甲.zip");
        mountLibraryPackage(state, gameOf(state), f.services);
        ASSERT_EQ(f.notice.texts().back(), "挂载完成（与“界面UI”有 1 个相同文件）");
        // The stored name is generated anew each time, so it is read back from the index and never
        // written out in a test.
        stored = f.read(kStoredNameSection, "甲.zip");
        ASSERT_FALSE(stored.empty());
        healthy = folderSnapshot(f.game.root());
    }
    void addPackage(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
        const fs::path source = f.game.temp() / "downloads" / name;
        pythonZip(source, entries);
        // The path is queued as the answer to the file dialog, so this must come before the call
        // that opens the dialog.
        f.files.answers.push_back(source.string());
        addPackageFromDialog(f.state, gameOf(f.state), f.services);
    }
    // The resource list as a repair leaves it: the game's lines, then the library copy, then the
    // interface file. The argument must end in a line break, or its last line would run into the
    // first Korvana one.
    std::string listWith(const std::string& gameLines) const {
        return gameLines + "Korvana\\" + stored + "\r\nKorvana\\kvui.zip\r\n";
    }
    // Sorted, so that a test compares which kinds were found and how often, not the order in which
    // the check met them.
    std::vector<FindingKind> kinds(const StateCheck& check) const {
        std::vector<FindingKind> out;
        for (const Finding& finding : check.findings) out.push_back(finding.kind);
        std::sort(out.begin(), out.end());
        return out;
    }

    LibraryFixture f;
    std::string stored;
    Snapshot healthy;
};

// A conflict between mounted packages is reported but is not a finding: the report still begins by
// saying that there is no problem.
TEST_F(StateCheckTest, AFolderInGoodOrderHasNoFindingsAndReportsItsConflict) {
    const StateCheck check = checkGameState(f.state, gameOf(f.state));
    EXPECT_TRUE(check.findings.empty()) << stateCheckReport(check);
    ASSERT_EQ(check.conflicts.size(), 1u);
    EXPECT_EQ(check.conflicts[0].packages, (std::vector<std::string>{"界面UI", "甲.zip"}));
    EXPECT_EQ(stateCheckReport(check),
              "没有发现问题\r\n已挂载的美化包中有相同的文件（游戏按资源列表的顺序读取它们）：\r\n"
              "- “界面UI”、“甲.zip”：1 个相同文件（DATA/Menu/Icon.dds）");
}

TEST_F(StateCheckTest, EachDriftIsFoundAndTheRepairLeavesTheWholeFolderAsExpected) {
    // The number in a temporary's name is that of the process that wrote it. It must belong to a
    // process that has ended, or the file would not count as left over.
    const std::string deadWriter = std::to_string(endedProcess());
    struct Case {
        const char* name;
        std::function<void()> drift;
        // Kept in the sorted order that kinds() returns.
        std::vector<FindingKind> found;
        std::function<void(Snapshot& expected)> expect;  // edits a copy of the healthy folder
    };
    const std::vector<Case> cases = {
        {"the game's updater rewrote the list",
         [&] {
             // The updater's list has no line break at its end, so the repair has to add one
             // before it puts the two lost lines back.
             writeBytes(f.path("Game/NewChampion.zip"), "new game archive");
             writeBytes(f.path("Game/ClientZips.txt"), "Aatrox.zip\r\nYasuo.zip\r\nNewChampion.zip");
         },
         {LostListing, LostListing},
         [&](Snapshot& e) {
             e["Game/NewChampion.zip"] = "new game archive";
             e["Game/ClientZips.txt"] = listWith("Aatrox.zip\r\nYasuo.zip\r\nNewChampion.zip\r\n");
         }},
        {"a mounted library copy was deleted", [&] { fs::remove(f.path("Game/Korvana/" + stored)); },
         {BrokenMountedFile}, [](Snapshot&) {}},
        {"a mounted library copy is not a ZIP any more",
         [&] { writeBytes(f.path("Game/Korvana/" + stored), "half a file"); }, {BrokenMountedFile},
         [](Snapshot&) {}},
        {"the interface category's file was deleted", [&] { fs::remove(f.path("Game/Korvana/kvui.zip")); },
         {BrokenMountedFile},
         [&](Snapshot& e) {
             // Unlike a library copy, which comes back from Date/add, the interface file is not
             // made again: its setting goes from 1 to 0 and its line leaves the list.
             e.erase("Game/Korvana/kvui.zip");
             e["into.ini"] = replaceAll(e["into.ini"], gbk("界面UI=1"), gbk("界面UI=0"));
             e["Game/ClientZips.txt"] = "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\" + stored + "\r\n";
         }},
        {"an orphan in Game\\Korvana", [&] { pythonZip(f.path("Game/Korvana/stray.zip"), {{"a", "b"}}); },
         {OrphanFile}, [](Snapshot&) {}},
        {"an assignment ended between its copy and its record",
         [&] {
             fs::create_directories(f.path("Date/bg"));
             // The copy has the same bytes as the library's file, but the index does not say that
             // 乙 is assigned. The repair removes the copy and leaves the empty folder, which the
             // snapshot shows as <folder>.
             fs::copy_file(f.path("Date/add/乙.zip"), f.path("Date/bg/乙.zip"));
         },
         {UnfinishedAssignment}, [](Snapshot& e) { e["Date/bg"] = "<folder>"; }},
        {"a category's own package shares a library package's name",
         [&] {
             fs::create_directories(f.path("Date/bg"));
             // Same name as the library's 乙.zip but other bytes, so it is the category's own file.
             // It must give no finding and must survive the repair.
             pythonZip(f.path("Date/bg/乙.zip"), {{"other", "bytes"}});
         },
         {},
         [&](Snapshot& e) {
             e["Date/bg"] = "<folder>";
             e["Date/bg/乙.zip"] = readBytes(f.path("Date/bg/乙.zip"));
         }},
        {"a line whose file is gone",
         [&] { writeBytes(f.path("Game/ClientZips.txt"), healthy["Game/ClientZips.txt"] + "\r\nKorvana\\gone.zip"); },
         {DanglingLine},
         [&](Snapshot& e) { e["Game/ClientZips.txt"] = listWith("Aatrox.zip\r\nYasuo.zip\r\n"); }},
        {"an add.ini entry torn by a crash between its writes",
         [&] {
             // File, order entry and count are there, but no mounted state has been written for 丙.
             // The repair completes the entry as not mounted.
             pythonZip(f.path("Date/add/丙.zip"), {{"c", "c"}});
             ASSERT_TRUE(iniWrite(f.path("Date/add/add.ini"), "add", "3", "丙.zip"));
             ASSERT_TRUE(iniWrite(f.path("Date/add/add.ini"), "n", "n", "3"));
         },
         {TornIndexEntry},
         [&](Snapshot& e) {
             e["Date/add/丙.zip"] = readBytes(f.path("Date/add/丙.zip"));
             // The expected index is made by the same write on a copy, so key order and line
             // breaks match byte for byte. The copy lies outside the game folder, where the
             // snapshot does not see it.
             const fs::path scratch = f.game.temp() / "expected-add.ini";
             writeBytes(scratch, readBytes(f.path("Date/add/add.ini")));
             ASSERT_TRUE(iniWrite(scratch, "挂载", "丙.zip", "0"));
             e["Date/add/add.ini"] = readBytes(scratch);
         }},
        {"the library's own file of a mounted package was deleted", [&] { fs::remove(f.path("Date/add/甲.zip")); },
         {IndexEntryWithoutFile}, [](Snapshot&) {}},
        {"temporaries of killed runs",
         [&] {
             writeBytes(f.path("Game/ClientZips.txt.korvana-" + deadWriter + "-0.tmp"), "Aatrox");
             writeBytes(f.path("Date/add/add.ini.korvana-" + deadWriter + "-7.tmp"), "[n]");
         },
         {Leftover, Leftover}, [](Snapshot&) {}},
        {"the game's own archive is missing", [&] { fs::remove(f.path("Game/Yasuo.zip")); }, {GameArchiveMissing},
         [](Snapshot& e) { e.erase("Game/Yasuo.zip"); }},
    };
    // Kept outside the game folder, which the loop deletes before each case.
    const fs::path saved = f.game.temp() / "healthy";
    fs::copy(f.game.root(), saved, fs::copy_options::recursive);
    for (const Case& c : cases) {
        // Each case starts from the healthy files, whatever the one before left behind. Only files
        // are put back; the window state in f.state carries over.
        fs::remove_all(f.game.root());
        fs::copy(saved, f.game.root(), fs::copy_options::recursive);
        c.drift();
        Snapshot expected = healthy;
        // Runs after the drift and before the repair, because some cases read a file that the
        // drift has just made.
        c.expect(expected);
        const StateCheck check = checkGameState(f.state, gameOf(f.state));
        EXPECT_EQ(kinds(check), c.found) << c.name << "\n" << stateCheckReport(check);
        f.notice.answer(kResultYes);  // to the question before deleting, when there is one
        repairGameState(f.state, gameOf(f.state), f.notice);
        // Comparing the whole folder also catches a repair that touches something it had no reason
        // to touch.
        EXPECT_EQ(folderSnapshot(f.game.root()), expected) << c.name << "\n" << f.notice.texts().back();
        const StateCheck after = checkGameState(f.state, gameOf(f.state));
        // Asks for nothing repairable rather than for no findings, since the missing game archive
        // is still reported afterwards.
        EXPECT_FALSE(after.repairable()) << c.name << "\n" << stateCheckReport(after);
    }
}

TEST_F(StateCheckTest, AfterAGameUpdateTheReportSaysHowManyStoppedWorking) {
    // Both Korvana lines are gone while the records still say mounted, which gives the count of 2.
    writeBytes(f.path("Game/ClientZips.txt"), "Aatrox.zip\r\nYasuo.zip\r\n");
    const StateCheck check = checkGameState(f.state, gameOf(f.state));
    EXPECT_EQ(check.lostAfterUpdate, 2);
    EXPECT_TRUE(stateCheckReport(check).starts_with("游戏更新后，2 项美化已失效\r\n发现 2 个问题：")) << stateCheckReport(check);
    // One line still there is no game update: the other was lost by itself.
    writeBytes(f.path("Game/ClientZips.txt"), "Aatrox.zip\r\nYasuo.zip\r\nKorvana\\kvui.zip\r\n");
    EXPECT_EQ(checkGameState(f.state, gameOf(f.state)).lostAfterUpdate, 0);
}

TEST_F(StateCheckTest, ARecordThatCannotBeRepairedIsClearedAndNamed) {
    // With the library's file and the mounted copy both gone, nothing is left in the game folder
    // to restore 甲 from. The interface file goes as well, so both kinds of record have to be
    // cleared.
    fs::remove(f.path("Game/Korvana/" + stored));
    fs::remove(f.path("Date/add/甲.zip"));
    fs::remove(f.path("Game/Korvana/kvui.zip"));
    repairGameState(f.state, gameOf(f.state), f.notice);
    const std::string told = f.notice.texts().back();
    EXPECT_NE(told.find("以下记录无法修复，已清除：界面UI、甲.zip"), std::string::npos) << told;
    EXPECT_EQ(f.game.resourceList(), "Aatrox.zip\r\nYasuo.zip\r\n");
    // Its file gone too, the entry leaves the index, keys and all.
    EXPECT_EQ(f.indexText().find("甲.zip"), std::string::npos) << f.indexText();
    EXPECT_EQ(f.read("n", "n"), "1");
    // 乙 moves from place 2 to place 1, so the numbering stays without a gap and agrees with the
    // count.
    EXPECT_EQ(f.read(kOrderSection, "1"), "乙.zip");
    EXPECT_TRUE(f.state.界面UI.get().empty());  // the window's fields follow into.ini
    EXPECT_FALSE(checkGameState(f.state, gameOf(f.state)).repairable());
}

TEST_F(StateCheckTest, FilesAreDeletedOnlyWhenTheUserAgrees) {
    pythonZip(f.path("Game/Korvana/stray.zip"), {{"a", "b"}});
    // A second, different drift that needs no consent, to show that refusing the deletion does not
    // stop the rest of the repair.
    fs::remove(f.path("Game/Korvana/" + stored));
    f.notice.answer(kResultNo);
    repairGameState(f.state, gameOf(f.state), f.notice);
    const auto shown = f.notice.shown();
    // The question is the last box but one and the result is the last, so the checks below need at
    // least two.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2].text, "以下文件已不再使用，是否删除？\r\nGame\\Korvana\\stray.zip");
    EXPECT_EQ(shown[shown.size() - 2].buttons, NoticeButtons::YesNo);
    EXPECT_NE(shown.back().text.find("未删除 1 个不再使用的文件"), std::string::npos) << shown.back().text;
    EXPECT_TRUE(fs::exists(f.path("Game/Korvana/stray.zip")));
    EXPECT_EQ(readBytes(f.path("Game/Korvana/" + stored)), healthy.at("Game/Korvana/" + stored));  // the rest was done
    // The file that was kept is still an orphan, so the next check finds it again and finds
    // nothing else.
    EXPECT_EQ(kinds(checkGameState(f.state, gameOf(f.state))), (std::vector<FindingKind>{OrphanFile}));
}

// A notice that looks, whenever it is shown, whether another thread could take the folder's lock:
// a command started while a box is up must not wait for the player.
class LockProbingNotice : public ScriptedNotice {
public:
    explicit LockProbingNotice(fs::path folder) : folder_(std::move(folder)) {}
    int showNotice(const std::string& text, NoticeIcon icon, NoticeButtons buttons,
                   const std::optional<std::string>& title) override {
        bool free = false;
        // The probe asks without waiting. If it waited for a lock held by the caller, join() would
        // never return. The join also ensures that free is written before it is read.
        std::thread([&] { free = FolderLock(folder_, FolderLock::IfFree).held(); }).join();
        if (!free) ++shownUnderLock;
        // Runs before the answer is given, so a test can change the folder while the question is
        // still open.
        if (whileShown) whileShown();
        return ScriptedNotice::showNotice(text, icon, buttons, title);
    }
    int shownUnderLock = 0;
    std::function<void()> whileShown;

private:
    fs::path folder_;
};

TEST_F(StateCheckTest, NoBoxWaitsUnderTheLockAndOnlyTheFilesAgreedToGo) {
    pythonZip(f.path("Game/Korvana/stray.zip"), {{"a", "b"}});
    fs::remove(f.path("Game/Korvana/" + stored));
    LockProbingNotice notice(f.game.root());
    // Another stray file appears while the question waits: nobody agreed to lose it.
    notice.whileShown = [&] {
        // The hook runs for each box shown, so it makes the file only when it is not there yet.
        if (!fs::exists(f.path("Game/Korvana/later.zip"))) pythonZip(f.path("Game/Korvana/later.zip"), {{"a", "b"}});
    };
    notice.answer(kResultYes);
    repairGameState(f.state, gameOf(f.state), notice);
    EXPECT_EQ(notice.shownUnderLock, 0);
    const std::string told = notice.texts().back();
    EXPECT_FALSE(fs::exists(f.path("Game/Korvana/stray.zip")));
    EXPECT_TRUE(fs::exists(f.path("Game/Korvana/later.zip")));
    // Agreement covers the names that were shown, here only stray.zip. later.zip stays and is the
    // 1 in the count, and the message says that the folder changed after the check.
    EXPECT_NE(told.find("检查之后文件夹有了变化"), std::string::npos) << told;
    EXPECT_NE(told.find("未删除 1 个不再使用的文件"), std::string::npos) << told;
    EXPECT_EQ(readBytes(f.path("Game/Korvana/" + stored)), healthy.at("Game/Korvana/" + stored));
}

TEST_F(StateCheckTest, AnEntryTheRepairDropsTakesItsKeysAndComesBackAfresh) {
    // 乙 gets a label and a note time first, so that the test can see whether the repair removes
    // them along with the entry.
    ASSERT_TRUE(iniWrite(f.path("Date/add/add.ini"), kLabelSection, "乙.zip", "界面UI"));
    ASSERT_TRUE(iniWrite(f.path("Date/add/add.ini"), kNoteTimeSection, "乙.zip", "2020-01-01"));
    fs::remove(f.path("Date/add/乙.zip"));
    repairGameState(f.state, gameOf(f.state), f.notice);
    EXPECT_EQ(f.indexText().find("乙.zip"), std::string::npos) << f.indexText();
    EXPECT_EQ(f.read(kOrderSection, "2"), "");
    EXPECT_EQ(f.read("n", "n"), "1");
    EXPECT_EQ(f.read(kStoredNameSection, "甲.zip"), stored);  // the entry that stays keeps its keys
    // The same name is added again. Had the old keys stayed, the new row would show the old label
    // and date instead of two empty columns.
    addPackage("乙.zip", {{"DATA/Other/b.dds", "yi again"}});
    loadLibraryList(f.state, gameOf(f.state));
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"甲.zip|已挂载||", "乙.zip|未挂载||"}));
    EXPECT_TRUE(checkGameState(f.state, gameOf(f.state)).findings.empty()) << stateCheckReport(checkGameState(f.state, gameOf(f.state)));
}

// A list of many missing archives is one finding that counts them; other kinds that repeat show
// their first few and count the rest.
TEST_F(StateCheckTest, WhatRepeatsIsGroupedWithACountAndTheFirstNames) {
    // The list names this file as sub\Deep.zip. It counts as present although the case differs, so
    // it is not among the missing.
    writeBytes(f.path("Game/SUB/deep.zip"), "game archive");
    std::string gameLines = "Aatrox.zip\r\nsub\\Deep.zip\r\nGone\\a.zip\r\nSub\\none.zip\r\n";
    for (int i = 1; i <= 10; ++i) gameLines += "Missing" + std::to_string(i) + ".zip\r\n";
    gameLines += "MISSING1.ZIP\r\nYasuo.zip\r\n";  // listed twice counts once
    // 12 are missing: Gone\a.zip, Sub\none.zip and the ten numbered ones. MISSING1.ZIP repeats one
    // of these in another case.
    writeBytes(f.path("Game/ClientZips.txt"), listWith(gameLines));
    for (int i = 1; i <= 7; ++i) pythonZip(f.path("Game/Korvana/stray" + std::to_string(i) + ".zip"), {{"a", "b"}});
    const StateCheck check = checkGameState(f.state, gameOf(f.state));
    std::vector<std::string> missing;
    for (const Finding& finding : check.findings)
        if (finding.kind == GameArchiveMissing) missing.push_back(finding.text);
    EXPECT_EQ(missing, std::vector<std::string>{"资源列表中游戏自己的 12 个文件不存在：“Gone\\a.zip”、“Sub\\none.zip”、“Missing1.zip” 等"});
    const std::string report = stateCheckReport(check);
    // Seven stray files are seven findings and the missing archives together are one, which makes
    // 8. Of the strays, five are named and the other 2 are counted in one line.
    EXPECT_NE(report.find("发现 8 个问题："), std::string::npos) << report;
    EXPECT_NE(report.find("Game\\Korvana\\stray5.zip"), std::string::npos) << report;
    EXPECT_EQ(report.find("stray6.zip"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\n- 另有 2 个同类问题（不再使用的文件）"), std::string::npos) << report;
    // One missing archive keeps the sentence that names it.
    writeBytes(f.path("Game/ClientZips.txt"), listWith("Aatrox.zip\r\nYasuo.zip\r\nGone.zip\r\n"));
    // The seven strays are still there, so one missing archive makes 8 again, and it comes last.
    ASSERT_EQ(checkGameState(f.state, gameOf(f.state)).findings.size(), 8u);
    EXPECT_EQ(checkGameState(f.state, gameOf(f.state)).findings.back().text, "资源列表中游戏自己的“Gone.zip”指向的文件不存在");
}

TEST_F(StateCheckTest, APackageFileWithoutEntryJoinsTheLibraryUnmounted) {
    pythonZip(f.path("Date/add/丁.zip"), {{"d", "d"}});
    // Both files are found as having no entry, but only the ZIP can become a package. The text
    // file is deleted, for which the answer yes is queued below.
    writeBytes(f.path("Date/add/readme.txt"), "not a package");
    const StateCheck check = checkGameState(f.state, gameOf(f.state));
    EXPECT_EQ(kinds(check), (std::vector<FindingKind>{FileWithoutIndexEntry, FileWithoutIndexEntry}));
    f.notice.answer(kResultYes);
    repairGameState(f.state, gameOf(f.state), f.notice);
    loadLibraryList(f.state, gameOf(f.state));
    // 丁 joins at the end and unmounted, so the places of the existing packages do not change.
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"甲.zip|已挂载||", "乙.zip|未挂载||", "丁.zip|未挂载||"}));
    EXPECT_FALSE(fs::exists(f.path("Date/add/readme.txt")));
    EXPECT_TRUE(checkGameState(f.state, gameOf(f.state)).findings.empty());
}

}  // namespace
}  // namespace korvana::test
