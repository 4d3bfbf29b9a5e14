// Mounting, unmounting and deleting library packages, on a fixture game folder.
#include <gtest/gtest.h>

#include "game/mount_state.h"
#include "library/assigning.h"
#include "library/library_index.h"
#include "library/mounting.h"
#include "library_fixture.h"
#include "support/zip_builder.h"

namespace korvana {
namespace {

using test::LibraryFixture;
using test::readBytes;
using test::writeBytes;
using test::zipHolding;

// The resource list the fixture's game starts with. It ends in a line break, so a mounted entry
// appended to it gives exactly kList + entry().
constexpr const char* kList = "Aatrox.zip\r\nYasuo.zip\r\n";

// A fixture with one package added and selected.
struct OnePackage : LibraryFixture {
    // Uses EXPECT_TRUE because the fatal ASSERT macros return from the function and cannot be used
    // in a constructor. A failed add therefore lets the test run on.
    explicit OnePackage(const std::string& name = "蓝色界面.zip") : name(name) {
        EXPECT_TRUE(add(name, "package"));
        select(name);
        // The stored name is the file name of the mounted copy under Game/Korvana. It exists only
        // once the package is added, so it is read last.
        stored = read("get", name);
    }
    std::string mountedCopy() const { return readBytes(path("Game/Korvana/" + stored)); }
    // The package's line in the resource list, with a backslash whatever the platform's own
    // separator is.
    std::string entry() const { return "Korvana\\" + stored; }
    std::string name;
    std::string stored;
};

TEST(LibraryMount, CopiesListsAndRecords) {
    OnePackage f;
    // Guards the setup: the folder is not there yet, so the first mount has to create it.
    ASSERT_FALSE(std::filesystem::exists(f.path("Game/Korvana")));
    mountLibraryPackage(f.state, gameOf(f.state), f.services);
    EXPECT_EQ(f.notice.texts(), (std::vector<std::string>{"挂载完成"}));
    EXPECT_EQ(f.notice.shown()[0].icon, NoticeIcon::Information);
    EXPECT_EQ(f.mountedCopy(), zipHolding("package"));
    // The entry is appended after the final line break of kList and gets no break of its own.
    EXPECT_EQ(f.game.resourceList(), kList + f.entry());
    EXPECT_EQ(f.read("挂载", f.name), "1");
    EXPECT_EQ(f.state.libraryList.cell(1, kStateColumn), "已挂载");

    // Again: the copy is replaced and the entry stays once, as the last line.
    writeBytes(f.path("Date/add/" + f.name), "newer");
    // Puts the entry first, so that a second mount has to move it and not just append a duplicate.
    writeBytes(f.path("Game/ClientZips.txt"), "Korvana\\" + f.stored + "\r\nAatrox.zip\r\n");
    mountLibraryPackage(f.state, gameOf(f.state), f.services);
    EXPECT_EQ(f.mountedCopy(), "newer");
    // Only the text of the old entry was taken out, not its line break. "entry, break, Aatrox.zip,
    // break" thus becomes "break, Aatrox.zip, break, entry", and the list now opens with an empty
    // line.
    EXPECT_EQ(f.game.resourceList(), "\r\nAatrox.zip\r\n" + f.entry());
    EXPECT_EQ(f.read("挂载", f.name), "1");
}

TEST(LibraryMount, RefusalsAndNoSelection) {
    OnePackage f;
    // With nothing selected each of the three commands gives its notice and stops; delete uses the
    // same text as mount.
    f.state.libraryList.select(0);
    mountLibraryPackage(f.state, gameOf(f.state), f.services);
    unmountLibraryPackage(f.state, gameOf(f.state), f.services);
    deleteLibraryPackage(f.state, gameOf(f.state), f.services);
    f.select(f.name);
    // Assigning moves the package to state 2 and shows no notice here. From then on mount and
    // unmount both refuse it, which gives the last two texts.
    assignToCategory(f.state, gameOf(f.state), f.notice, assignTargets()[3]);
    mountLibraryPackage(f.state, gameOf(f.state), f.services);
    unmountLibraryPackage(f.state, gameOf(f.state), f.services);
    EXPECT_EQ(f.notice.texts(), (std::vector<std::string>{"未获取到指定挂载项！", "未获取到指定卸载项！",
                                                          "未获取到指定挂载项！", "目标已属于软件自添加美化项",
                                                          "目标已属于软件自添加美化项"}));
    EXPECT_EQ(f.game.resourceList(), kList);
    EXPECT_EQ(f.read("挂载", f.name), "2");
}

TEST(LibraryMount, AFailedCopyListsNothingAndKeepsTheState) {
    OnePackage f;
    // Without the source file the copy must fail. The list and the recorded state may change only
    // after the copy has succeeded, otherwise the game would be told to load a file that is not
    // there.
    std::filesystem::remove(f.path("Date/add/" + f.name));
    mountLibraryPackage(f.state, gameOf(f.state), f.services);
    ASSERT_EQ(f.notice.shown().size(), 1u);
    EXPECT_TRUE(f.notice.shown()[0].text.starts_with("挂载失败：")) << f.notice.shown()[0].text;
    EXPECT_EQ(f.notice.shown()[0].icon, NoticeIcon::Error);
    EXPECT_EQ(f.game.resourceList(), kList);
    EXPECT_EQ(f.read("挂载", f.name), "0");
    EXPECT_EQ(f.state.libraryList.cell(1, kStateColumn), "未挂载");
}

// The index written here has no [get] section, as a hand-made one might not, so the mount must
// make up a stored name and record it before it can copy.
TEST(LibraryMount, ARowWithoutStoredNameGetsOneFirst) {
    LibraryFixture f;
    writeBytes(f.path("Date/add/hand.zip"), "hand");
    f.writeIndex("[n]\r\nn=1\r\n[add]\r\n1=hand.zip\r\n[挂载]\r\nhand.zip=0\r\n");
    // writeIndex changes only the file; the rows that select() searches come from loading it.
    loadLibraryList(f.state, gameOf(f.state));
    f.select("hand.zip");
    mountLibraryPackage(f.state, gameOf(f.state), f.services);
    const std::string stored = f.read("get", "hand.zip");
    // An empty name would make the path below the Korvana folder itself, so the test stops here.
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(readBytes(f.path("Game/Korvana/" + stored)), "hand");
    EXPECT_EQ(f.game.resourceList(), std::string(kList) + "Korvana\\" + stored);
}

TEST(LibraryUnmount, MountedAndForced) {
    OnePackage f;
    mountLibraryPackage(f.state, gameOf(f.state), f.services);
    ASSERT_TRUE(unmountLibraryPackage(f.state, gameOf(f.state), f.services));  // mounted: no question
    EXPECT_FALSE(std::filesystem::exists(f.path("Game/Korvana/" + f.stored)));
    EXPECT_EQ(f.game.resourceList(), kList);
    EXPECT_EQ(f.read("挂载", f.name), "0");
    EXPECT_EQ(f.state.libraryList.cell(1, kStateColumn), "未挂载");

    // Not mounted: asked first; "否" changes nothing.
    writeBytes(f.path("Game/ClientZips.txt"), kList + f.entry() + "\r\n");
    // No answer is queued, which the scripted notice takes as No.
    EXPECT_FALSE(unmountLibraryPackage(f.state, gameOf(f.state), f.services));
    EXPECT_EQ(f.game.resourceList(), kList + f.entry() + "\r\n");
    f.notice.answer(kResultYes);
    ASSERT_TRUE(unmountLibraryPackage(f.state, gameOf(f.state), f.services));
    // The entry's line break went with it, so the list is back to kList without an empty line.
    EXPECT_EQ(f.game.resourceList(), kList);

    const auto shown = f.notice.shown();
    // In order: mounted, unmounted, the question answered No, the question answered Yes,
    // unmounted. A No adds no further notice, which puts the second question at index 3.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[1].text, "卸载完成");
    EXPECT_EQ(shown[2].text, "该项目未挂载，强制卸载将会出现不可预料的错误，是否继续？");
    EXPECT_EQ(shown[2].buttons, NoticeButtons::YesNo);
    EXPECT_EQ(shown[2].icon, NoticeIcon::Warning);
    EXPECT_EQ(shown[4].text, "卸载完成");
}

TEST(LibraryUnmount, ACopyThatCannotBeDeletedIsAFailure) {
    OnePackage f;
    mountLibraryPackage(f.state, gameOf(f.state), f.services);
    std::filesystem::remove(f.path("Game/Korvana/" + f.stored));
    // A folder that is not empty cannot be removed as a file would be, so deleting the copy fails
    // on any platform.
    std::filesystem::create_directories(f.path("Game/Korvana/" + f.stored + "/inside"));
    EXPECT_FALSE(unmountLibraryPackage(f.state, gameOf(f.state), f.services));
    EXPECT_TRUE(f.notice.texts().back().starts_with("卸载失败：")) << f.notice.texts().back();
    // The entry and the mounted state both survive the failure, so the records still agree and the
    // unmount can be tried again.
    EXPECT_EQ(f.game.resourceList(), kList + f.entry());
    EXPECT_EQ(f.read("挂载", f.name), "1");
}

TEST(LibraryUnmount, WithoutStoredNameTheListIsNotTouched) {
    LibraryFixture f;
    // Without a stored name the entry would be just the folder prefix. The list holds that prefix
    // both as a line of its own and at the start of another package's line, so a careless removal
    // would damage either.
    const std::string list = "Aatrox.zip\r\nKorvana\\\r\nKorvana\\kvui.zip\r\n";
    writeBytes(f.path("Game/ClientZips.txt"), list);
    f.writeIndex("[n]\r\nn=1\r\n[add]\r\n1=h.zip\r\n[挂载]\r\nh.zip=1\r\n");
    loadLibraryList(f.state, gameOf(f.state));
    f.select("h.zip");
    // The unmount still counts as done: the state goes back to 0 though there is no copy or entry
    // to remove.
    EXPECT_TRUE(unmountLibraryPackage(f.state, gameOf(f.state), f.services));
    EXPECT_EQ(f.game.resourceList(), list);
    // An empty stored name must not turn the deletion of a file into the deletion of a folder.
    EXPECT_TRUE(std::filesystem::exists(f.path("Game")));
    EXPECT_EQ(f.read("挂载", "h.zip"), "0");
}

// The package is recorded as not mounted, yet its entry and a copy are put in the game by hand.
// Deleting clears the entry but leaves that copy alone.
TEST(LibraryDelete, NotMountedPackage) {
    OnePackage f;
    ASSERT_TRUE(f.add("other.zip"));
    f.select(f.name);
    writeBytes(f.path("Game/ClientZips.txt"), kList + f.entry() + "\r\n");
    writeBytes(f.path("Game/Korvana/" + f.stored), "stays");
    // The unanswered question counts as No, so both rows must still be there.
    deleteLibraryPackage(f.state, gameOf(f.state), f.services);  // "否"
    EXPECT_EQ(f.state.libraryList.rowCount(), 2);
    f.notice.answer(kResultYes);
    deleteLibraryPackage(f.state, gameOf(f.state), f.services);
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"other.zip|未挂载||"}));
    EXPECT_FALSE(std::filesystem::exists(f.path("Date/add/" + f.name)));
    EXPECT_EQ(f.game.resourceList(), kList);
    EXPECT_EQ(readBytes(f.path("Game/Korvana/" + f.stored)), "stays");
    // The order closes up: other.zip moves from slot 2 to slot 1, the count drops from 2 to 1, and
    // slot 2 is emptied.
    EXPECT_EQ(f.read("add", "1"), "other.zip");
    EXPECT_EQ(f.read("n", "n"), "1");
    // The keys of a deleted package go with it, and the order's freed slot.
    for (const char* section : {"get", "挂载", "in", "time"}) EXPECT_EQ(f.read(section, f.name), "") << section;
    EXPECT_EQ(f.indexText().find(f.name), std::string::npos) << f.indexText();
    EXPECT_EQ(f.read("add", "2"), "");
    EXPECT_EQ(f.read("get", "other.zip").empty(), false);
    EXPECT_EQ(f.notice.texts().back(), "卸载完成");
}

TEST(LibraryDelete, MountedPackageIsUnmountedFirst) {
    OnePackage f;
    mountLibraryPackage(f.state, gameOf(f.state), f.services);
    f.notice.answer(kResultYes);
    deleteLibraryPackage(f.state, gameOf(f.state), f.services);
    // One question covers both steps, and the unmount inside the delete adds no notice of its own.
    EXPECT_EQ(f.notice.texts(), (std::vector<std::string>{"挂载完成", "该项目已挂载，是否卸载？", "卸载完成"}));
    EXPECT_EQ(f.state.libraryList.rowCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(f.path("Date/add/" + f.name)));
    EXPECT_FALSE(std::filesystem::exists(f.path("Game/Korvana/" + f.stored)));
    EXPECT_EQ(f.game.resourceList(), kList);
    EXPECT_EQ(f.read("n", "n"), "0");
    EXPECT_EQ(f.read("挂载", f.name), "");
}

TEST(LibraryDelete, AssignedPackageRestoresItsCategory) {
    OnePackage f("bg1.zip");
    // Copies the package into the category's folder Date/bg, so the delete has traces in two
    // places to deal with.
    assignToCategory(f.state, gameOf(f.state), f.notice, assignTargets()[3]);  // 载入背景
    writeBytes(f.path("Date/bg/bg1.jpg"), "preview");
    // A built-in loading screen is mounted meanwhile.
    writeBytes(f.path("Date/bg/载入冰龙.zip"), "builtin");
    // From here to the resource list the state is set by hand to what a mounted loading screen
    // leaves: the choice in the combo box, the recorded state, the path and the list entry.
    f.state.currentCategory.set("载入背景");
    f.state.组合框载入背景.selectByPrefix("载入冰龙");
    ASSERT_TRUE(writeMountState(FileWork(gameOf(f.state)), "载入背景", "1", ""));
    f.state.载入背景.set("Korvana\\bg.zip");
    writeBytes(f.path("Game/ClientZips.txt"), std::string(kList) + "Korvana\\bg.zip");
    // The delete is a command of the library page, so the current category goes back there first.
    f.state.currentCategory.set(kLibraryCategory);

    deleteLibraryPackage(f.state, gameOf(f.state), f.services);
    // Both notices come from the delete, since assigning shows none. No question is asked for a
    // package in state 2.
    EXPECT_EQ(f.notice.texts(), (std::vector<std::string>{"挂载完成", "卸载完成，重启软件后生效"}));
    EXPECT_EQ(f.game.resourceList(), kList);
    // Restoring the category also unmounts the built-in screen chosen meanwhile: its entry has
    // left the list and its state is 0.
    EXPECT_EQ(readMountStateKey(gameOf(f.state), "挂载", "载入背景"), "0");
    EXPECT_FALSE(std::filesystem::exists(f.path("Date/add/bg1.zip")));
    EXPECT_FALSE(std::filesystem::exists(f.path("Date/bg/bg1.jpg")));
    EXPECT_EQ(readBytes(f.path("Date/bg/bg1.zip")), zipHolding("package"));  // the category's copy stays
    // The restore works on another category, but the window must end up on the library page it
    // started from.
    EXPECT_EQ(f.state.currentCategory.get(), kLibraryCategory);
    EXPECT_EQ(f.state.libraryList.rowCount(), 0);
    EXPECT_EQ(f.read("n", "n"), "0");
    // The entry has left the index with its keys.
    EXPECT_EQ(f.indexText().find("bg1.zip"), std::string::npos) << f.indexText();
    EXPECT_TRUE(f.downloads.requested.empty());
    EXPECT_EQ(f.state.组合框载入背景.itemText(0), "bg1");  // until the next start
}

TEST(LibraryDelete, HandEditedNamesNeverReachOutside) {
    LibraryFixture f;
    writeBytes(f.game.temp() / "victim.zip", "keep me");
    // Two ways out of the folders: the listed name climbs out of Date/add, and the stored name of
    // ok.zip climbs out of Game/Korvana.
    f.writeIndex("[n]\r\nn=2\r\n[add]\r\n1=../../victim.zip\r\n2=ok.zip\r\n[挂载]\r\n../../victim.zip=0\r\nok.zip=1\r\n"
               "[get]\r\nok.zip=../../../victim.zip\r\n");
    loadLibraryList(f.state, gameOf(f.state));
    f.select("../../victim.zip");
    // This Yes is never used: the name is refused before any question, as the three texts below
    // show.
    f.notice.answer(kResultYes);
    deleteLibraryPackage(f.state, gameOf(f.state), f.services);
    mountLibraryPackage(f.state, gameOf(f.state), f.services);
    f.select("ok.zip");
    // The listed name ok.zip is fine here; the unmount is refused because of its stored name.
    unmountLibraryPackage(f.state, gameOf(f.state), f.services);
    EXPECT_EQ(f.notice.texts(), (std::vector<std::string>{"无效的挂载项名称！", "无效的挂载项名称！", "无效的挂载项名称！"}));
    EXPECT_EQ(readBytes(f.game.temp() / "victim.zip"), "keep me");
    EXPECT_EQ(f.state.libraryList.rowCount(), 2);
}

TEST(LibraryRefresh, ShowsAHandEdit) {
    OnePackage f;
    // Replaces the whole index, so the package added by the fixture is no longer listed even
    // though its file is still in Date/add.
    f.writeIndex("[n]\r\nn=1\r\n[add]\r\n1=x.zip\r\n[挂载]\r\nx.zip=2\r\n[in]\r\nx.zip=大龙皮肤\r\n");
    refreshLibraryList(f.state, gameOf(f.state));
    // State 2 is shown as 已添加 and the third cell comes from [in]; the last one is empty because
    // there is no [time] entry.
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"x.zip|已添加|大龙皮肤|"}));
}

}  // namespace
}  // namespace korvana
