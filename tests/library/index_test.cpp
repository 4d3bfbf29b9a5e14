// add.ini and the rows derived from it.
#include <gtest/gtest.h>

#include <regex>

#include "library/assigning.h"
#include "library/library_index.h"
#include "library/mounting.h"
#include "library_fixture.h"
#include "platform/text/codepage.h"
#include "support/zip_builder.h"

namespace korvana {
namespace {

using test::LibraryFixture;
using test::readBytes;
using test::writeBytes;
using test::zipHolding;

// Builds an index through the normal calls, compares it byte for byte, then loads it into an empty
// window state. Writing and reading are therefore checked against the same text.
TEST(LibraryIndex, WorkedExampleRoundTrips) {
    LibraryFixture f;
    ASSERT_TRUE(f.add("Skin1.zip"));
    f.select("Skin1.zip");
    mountLibraryPackage(f.state, gameOf(f.state), f.services);
    ASSERT_TRUE(f.add("蓝色界面.zip"));
    f.select("蓝色界面.zip");
    assignToCategory(f.state, gameOf(f.state), f.notice, assignTargets()[0]);
    // Table rows count from 1, so this is Skin1.zip. The cell is only in memory until
    // writeNoteTimes() puts the column into the [time] section.
    f.state.libraryList.setCell(1, kNoteTimeColumn, "2015年1月18日13时12分5秒");
    ASSERT_TRUE(LibraryIndex(f.state, gameOf(f.state)).writeNoteTimes());

    const std::string skinStored = f.read("get", "Skin1.zip");
    const std::string blueStored = f.read("get", "蓝色界面.zip");
    // A stored name is the pinyin of the Chinese characters, then 13 digits and a letter. Skin1
    // has no such characters, so its name starts with the digits.
    EXPECT_TRUE(std::regex_match(skinStored, std::regex("[0-9]{13}[a-z]\\.zip"))) << skinStored;
    EXPECT_TRUE(std::regex_match(blueStored, std::regex("lansejiemian[0-9]{13}[a-z]\\.zip"))) << blueStored;
    // The state codes are 1 for mounted and 2 for assigned. A package without a label or time
    // still has its key, with nothing after the equals sign.
    const std::string expected =
        "[挂载]\r\nSkin1.zip=1\r\n蓝色界面.zip=2\r\n"
        "[add]\r\n1=Skin1.zip\r\n2=蓝色界面.zip\r\n"
        "[n]\r\nn=2\r\n"
        "[get]\r\nSkin1.zip=" + skinStored + "\r\n蓝色界面.zip=" + blueStored + "\r\n"
        "[in]\r\nSkin1.zip=\r\n蓝色界面.zip=界面UI\r\n"
        "[time]\r\nSkin1.zip=2015年1月18日13时12分5秒\r\n蓝色界面.zip=\r\n";
    EXPECT_EQ(readBytes(f.path("Date/add/add.ini")), utf8ToGbkStrict(expected).value());

    // A new state has nothing but the folder and one list item, so whatever it shows after loading
    // came from the files.
    WindowState fresh;
    fresh.gameFolderEdit.set(f.game.root().string());
    fresh.组合框界面UI.insertTop("还原默认界面UI");
    loadLibraryList(fresh, gameOf(fresh));
    loadLibraryAssignments(fresh, gameOf(fresh));
    ASSERT_EQ(fresh.libraryList.rowCount(), 2);
    EXPECT_EQ(fresh.libraryList.cell(1, 1) + "|" + fresh.libraryList.cell(1, 3) + "|" + fresh.libraryList.cell(1, 5),
              "Skin1.zip|已挂载|2015年1月18日13时12分5秒");
    EXPECT_EQ(fresh.libraryList.cell(2, 3) + "|" + fresh.libraryList.cell(2, 4), "已添加|界面UI");
    EXPECT_EQ(fresh.组合框界面UI.items(), (std::vector<std::string>{"蓝色界面", "还原默认界面UI"}));
}

TEST(LibraryIndex, LoadingStopsWhereTheIndexStopsMakingSense) {
    struct Case {
        const char* name;
        std::string index;
        std::vector<std::string> rows;
    };
    // A missing entry 2 gives one blank row and ends the loading, so c.zip never appears although
    // it is valid. The unknown code 3 leaves a row with only the name: its label is not read and
    // c.zip is not reached. A count that is no number gives no rows.
    const Case cases[] = {
        {"no index", "", {}},
        {"add 2 missing", "[n]\r\nn=3\r\n[add]\r\n1=a.zip\r\n3=c.zip\r\n[挂载]\r\na.zip=0\r\nc.zip=0\r\n",
         {"a.zip|未挂载||", "|||"}},
        {"invalid code", "[n]\r\nn=3\r\n[add]\r\n1=a.zip\r\n2=b.zip\r\n3=c.zip\r\n[挂载]\r\na.zip=1\r\nb.zip=3\r\n"
                         "c.zip=0\r\n[in]\r\nb.zip=载入背景\r\n",
         {"a.zip|已挂载||", "b.zip|||"}},
        {"all three codes", "[n]\r\nn=3\r\n[add]\r\n1=a.zip\r\n2=b.zip\r\n3=c.zip\r\n[挂载]\r\na.zip=0\r\nb.zip=1\r\n"
                            "c.zip=2\r\n[in]\r\nc.zip=大龙皮肤\r\n[time]\r\nb.zip=2015年1月18日\r\n",
         {"a.zip|未挂载||", "b.zip|已挂载||2015年1月18日", "c.zip|已添加|大龙皮肤|"}},
        {"count not a number", "[n]\r\nn=x\r\n[add]\r\n1=a.zip\r\n[挂载]\r\na.zip=0\r\n", {}},
    };
    for (const Case& c : cases) {
        LibraryFixture f;
        if (!c.index.empty()) f.writeIndex(c.index);
        // A row from before must be gone after loading, even when there is no index at all.
        f.state.libraryList.appendRow("stale");
        loadLibraryList(f.state, gameOf(f.state));
        EXPECT_EQ(f.rows(), c.rows) << c.name;
    }
}

TEST(LibraryIndex, NamesDifferingInCaseShareOneFileAndOneRecord) {
    LibraryFixture f;
    ASSERT_TRUE(f.add("a.zip", "first"));
    const std::string stored = f.read("get", "a.zip");
    ASSERT_TRUE(f.add("A.zip", "second"));
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"a.zip|未挂载||", "A.zip|未挂载||"}));
    EXPECT_EQ(readBytes(f.path("Date/add/a.zip")), zipHolding("second"));
    // Counts the files on disk: both spellings have a row, but the second add must write over the
    // first file and not put another beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(f.path("Date/add")))
        files += entry.path().extension() == ".zip";
    EXPECT_EQ(files, 1);
    // The shared record keeps the stored name it had: a mounted copy stays reachable.
    EXPECT_EQ(f.read("get", "A.zip"), stored);
}

TEST(LibraryIndex, AssignmentsGoAboveTheBuiltInItems) {
    LibraryFixture f;
    f.writeIndex("[n]\r\nn=4\r\n[add]\r\n1=a.zip.zip\r\n2=B.ZIP\r\n3=c.zip\r\n4=d.zip\r\n"
                  "[in]\r\na.zip.zip=技能边框\r\nB.ZIP=技能边框\r\nc.zip=载入背景\r\nd.zip=技能\r\n");
    // Each assigned package is inserted at the top, so the later B.ZIP stands above a. a.zip.zip
    // loses both endings, while B.ZIP keeps its own because the removal heeds case. The label 技能
    // of d.zip is only part of a category's name and adds nothing.
    loadLibraryAssignments(f.state, gameOf(f.state));
    const auto skill = f.state.组合框技能边框.items();
    ASSERT_EQ(skill.size(), 12u);
    EXPECT_EQ(skill[0], "B.ZIP");
    EXPECT_EQ(skill[1], "a");
    EXPECT_EQ(skill[2], "多彩技能框");
    EXPECT_EQ(f.state.组合框载入背景.itemText(0), "c");
    EXPECT_EQ(f.state.组合框载入背景.count(), 12);
    // Loading the assignments fills the category lists only; the table of packages has its own
    // call.
    EXPECT_EQ(f.state.libraryList.rowCount(), 0);
}

TEST(LibraryIndex, RowsWhoseNamesCannotBeKeysAreSkippedWhenWriting) {
    LibraryFixture f;
    f.writeIndex("[n]\r\nn=3\r\n[add]\r\n1=a.zip\r\n2=x=y.zip\r\n3=b.zip\r\n[挂载]\r\na.zip=0\r\nx=y.zip=0\r\n");
    loadLibraryList(f.state, gameOf(f.state));
    f.state.libraryList.appendRow("");  // as a row of an index whose [add] entry is missing
    f.select("a.zip");
    f.state.libraryList.setCell(1, kLabelColumn, "载入背景");
    ASSERT_TRUE(LibraryIndex(f.state, gameOf(f.state)).writeCategories());
    EXPECT_EQ(f.read("in", "a.zip"), "载入背景");
    EXPECT_EQ(f.indexText().find("x=y.zip="), f.indexText().find("x=y.zip=0")) << f.indexText();
    // A row without a name would have been written as a line holding only an equals sign.
    EXPECT_EQ(f.indexText().find("\r\n=\r\n"), std::string::npos) << f.indexText();
}

TEST(LibraryIndex, DeletingTheLastRowLeavesAnEmptyList) {
    LibraryFixture f;
    ASSERT_TRUE(f.add("only.zip"));
    f.select("only.zip");
    // The package is not mounted, so deleting it asks first and needs this answer queued.
    f.notice.answer(kResultYes);
    deleteLibraryPackage(f.state, gameOf(f.state), f.services);
    EXPECT_EQ(f.state.libraryList.rowCount(), 0);
    EXPECT_EQ(f.read("n", "n"), "0");
    EXPECT_EQ(f.read("add", "1"), "");  // the freed slot goes with the entry
    // Loading again shows that the file agrees with the table: a count of 0 gives no rows.
    loadLibraryList(f.state, gameOf(f.state));
    EXPECT_EQ(f.state.libraryList.rowCount(), 0);
}

}  // namespace
}  // namespace korvana
