// Adding packages: the dialog, dropped files, duplicates, failures and the note time.
#include <gtest/gtest.h>

#include <regex>

#include "library/adding.h"
#include "library/library_index.h"
#include "library_fixture.h"
#include "support/zip_builder.h"

namespace korvana {
namespace {

using test::LibraryFixture;
using test::readBytes;
using test::writeBytes;
using test::zipHolding;

TEST(Adding, FromTheDialog) {
    LibraryFixture f;
    // The one filter recorded below shows that this add goes through the dialog, and the copy
    // check shows that the content is wrapped in a real ZIP first.
    ASSERT_TRUE(f.add("蓝色界面.zip", "zip bytes"));
    EXPECT_EQ(f.files.filters, (std::vector<std::string>{"ZIP|*.zip"}));
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"蓝色界面.zip|未挂载||"}));
    EXPECT_EQ(readBytes(f.path("Date/add/蓝色界面.zip")), zipHolding("zip bytes"));
    // n counts the packages, and [add] numbers their names from 1 up to n. With one package both
    // are "1"; a third package would be n=3 and key 3.
    EXPECT_EQ(f.read("n", "n"), "1");
    EXPECT_EQ(f.read("add", "1"), "蓝色界面.zip");
    EXPECT_EQ(f.read("挂载", "蓝色界面.zip"), "0");
    // The stored name is the pinyin of the Chinese characters, 13 digits, one small letter and
    // ".zip", here 12+13+1+4 = 30 characters. ASCII letters of the package name add nothing, so
    // "hand.zip" gets only the digits, the letter and the ending.
    EXPECT_TRUE(std::regex_match(f.read("get", "蓝色界面.zip"), std::regex("lansejiemian[0-9]{13}[a-z]\\.zip")));
    // [in] and [time] do not come with an add: the first holds the category of an assigned
    // package, the second the note times.
    EXPECT_EQ(f.indexText().find("[in]"), std::string::npos);
    EXPECT_EQ(f.indexText().find("[time]"), std::string::npos);
    EXPECT_GT(f.pendingCalls, 0);
    EXPECT_TRUE(f.notice.shown().empty());
}

TEST(Adding, WhatIsTakenAndWhatIsIgnored) {
    // Two rules decide here. A dropped name must contain ".zip" in either case, not necessarily at
    // its end, and the category 载入背景 takes nothing, whichever way the file comes.
    struct Case {
        const char* name;
        bool dropped;
        const char* category;
        bool added;
    };
    const Case cases[] = {
        {"skin.ZIP", true, "英雄皮肤", true},
        {"skin.zip.txt", true, "英雄皮肤", true},
        {"readme.txt", true, "英雄皮肤", false},
        {"skin.zip", true, "载入背景", false},
        {"skin.zip", false, "载入背景", false},
        {"skin.rar", false, "英雄皮肤", true},  // the dialog's own filter is the only check
    };
    for (const Case& c : cases) {
        LibraryFixture f;
        f.state.currentCategory.set(c.category);
        // Every source has valid ZIP content, even "readme.txt" and "skin.rar", so that only the
        // name, the way in and the category can decide the outcome.
        const std::string source = f.sourceFile(c.name, zipHolding("x")).string();
        if (c.dropped) {
            addDroppedFile(f.state, gameOf(f.state), f.services, source);
        } else {
            f.files.answers.push_back(source);
            addPackageFromDialog(f.state, gameOf(f.state), f.services);
        }
        // The row and the copy are checked apart, because either one without the other would be a
        // half-done add.
        EXPECT_EQ(f.state.libraryList.rowCount(), c.added ? 1 : 0) << c.name;
        EXPECT_EQ(std::filesystem::exists(f.path("Date/add/" + std::string(c.name))), c.added) << c.name;
    }
}

TEST(Adding, RefusesByContentWhatIsNotAReadableZip) {
    const std::string zip = zipHolding("data");
    struct Case {
        const char* what;
        std::string content;
        bool added;
        // The default is the refusal most rows expect. Only the cut ZIP names its own, since it is
        // reported as damaged and not as something other than a ZIP.
        const char* refusal = "添加失败：不是有效的 ZIP 文件";
    };
    // Contents with zero bytes are built with a length, or the string would end at the first zero.
    // "cut short" keeps the beginning of a ZIP but loses the directory at its end. "no entries" is
    // a bare end record of 4+18 = 22 bytes: well-formed, yet refused.
    const Case cases[] = {
        {"text", "just some text\n", false},
        {"rar", std::string("Rar!\x1a\x07\x01\x00", 8) + "rest of a rar archive", false},
        {"empty file", "", false},
        {"cut short", zip.substr(0, zip.size() / 2), false, "添加失败：美化包已损坏"},
        {"no entries", std::string("PK\x05\x06", 4) + std::string(18, '\0'), false},  // nothing to mount
        {"a zip", zip, true},
    };
    for (const Case& c : cases) {
        // Both ways in must check the content alike, so the six contents make twelve rounds, each
        // on a fresh library.
        for (const bool dropped : {false, true}) {
            LibraryFixture f;
            const std::string source = f.sourceFile("skin.zip", c.content).string();
            if (dropped) {
                addDroppedFile(f.state, gameOf(f.state), f.services, source);
            } else {
                f.files.answers.push_back(source);
                addPackageFromDialog(f.state, gameOf(f.state), f.services);
            }
            EXPECT_EQ(f.state.libraryList.rowCount(), c.added ? 1 : 0) << c.what;
            EXPECT_EQ(std::filesystem::exists(f.path("Date/add/skin.zip")), c.added) << c.what;
            // What follows holds for refusals only: one error notice, and an index that was not
            // even created.
            if (c.added) continue;
            EXPECT_EQ(f.notice.texts(), (std::vector<std::string>{c.refusal})) << c.what;
            EXPECT_EQ(f.notice.shown().at(0).icon, NoticeIcon::Error) << c.what;
            EXPECT_EQ(f.indexText(), "<missing>") << c.what;
        }
    }
}

TEST(Adding, PackageNameIsAfterTheLastSeparator) {
    // Either separator counts, whatever the platform's own is. In the mixed path the last one is
    // the slash before "x.zip"; in the Windows path it is a backslash, which std::filesystem does
    // not split at on Linux.
    EXPECT_EQ(packageNameOf("C:\\Users\\me\\蓝色界面.zip"), "蓝色界面.zip");
    EXPECT_EQ(packageNameOf("/home/me/dl/skin.zip"), "skin.zip");
    EXPECT_EQ(packageNameOf("Z:/home\\me/x.zip"), "x.zip");
    EXPECT_EQ(packageNameOf("plain.zip"), "plain.zip");
}

TEST(Adding, CancelledDialogDoesNothing) {
    LibraryFixture f;
    // No answer was queued, which the dialog code sees as a cancelled choice. The library folder
    // must not appear either, so nothing may be created before a file is chosen.
    addPackageFromDialog(f.state, gameOf(f.state), f.services);
    EXPECT_EQ(f.state.libraryList.rowCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(f.path("Date/add")));
    EXPECT_TRUE(f.notice.shown().empty());
}

TEST(Adding, ADuplicateNameNotToBeReplacedIsRefused) {
    LibraryFixture f;
    ASSERT_TRUE(f.add("Skin1.zip", "first"));
    EXPECT_FALSE(f.add("Skin1.zip", "other"));  // the replacement question answered No
    // The size is asserted first because the checks below read index 1. The refusal is the second
    // notice, after the question.
    ASSERT_EQ(f.notice.shown().size(), 2u);
    EXPECT_EQ(f.notice.shown()[1].text, "请勿添加重复文件！");
    EXPECT_EQ(f.notice.shown()[1].title, "出现重复");
    EXPECT_EQ(f.notice.shown()[1].icon, NoticeIcon::Warning);
    // The first content must survive, which shows that the copy is not overwritten before the
    // duplicate is settled.
    EXPECT_EQ(readBytes(f.path("Date/add/Skin1.zip")), zipHolding("first"));
    EXPECT_EQ(f.state.libraryList.rowCount(), 1);
}

TEST(Adding, AFailedAddLeavesNoRowAndNoEntry) {
    LibraryFixture f;
    ASSERT_TRUE(f.add("kept.zip"));
    // The index already holds one good entry, so the comparison at the end also catches a failed
    // add that changes the count or an existing key.
    const std::string before = f.indexText();

    // The chosen file is gone by the time it is copied.
    f.files.answers.push_back((f.game.temp() / "gone.zip").string());
    addPackageFromDialog(f.state, gameOf(f.state), f.services);
    // The library copy cannot replace a folder of the same name.
    std::filesystem::create_directories(f.path("Date/add/folder.zip/inside"));
    // The folder has something inside on purpose: an empty one could simply be removed to make
    // room for the file.
    EXPECT_FALSE(f.add("folder.zip"));
    // The index is GBK: a name without a GBK form cannot be recorded.
    EXPECT_FALSE(f.add("😀.zip"));

    const auto shown = f.notice.shown();
    // One notice for each of the three failures. The common beginning is compared and not the
    // whole text, as the rest depends on the cause.
    ASSERT_EQ(shown.size(), 3u);
    for (const auto& notice : shown) {
        EXPECT_TRUE(notice.text.starts_with("添加失败：")) << notice.text;
        EXPECT_EQ(notice.icon, NoticeIcon::Error);
    }
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"kept.zip|未挂载||"}));
    EXPECT_EQ(f.indexText(), before);
}

TEST(Adding, AnIndexThatCannotBeWrittenLeavesNoRowAndNoCopy) {
    LibraryFixture f;
    // A folder where the index file belongs makes writing fail for any user, while a read-only
    // file would not stop root.
    std::filesystem::create_directories(f.path("Date/add/add.ini"));
    EXPECT_FALSE(f.add("new.zip"));
    EXPECT_TRUE(f.notice.texts().at(0).starts_with("添加失败：")) << f.notice.texts()[0];
    EXPECT_EQ(f.state.libraryList.rowCount(), 0);
    // A copy without an index entry would be a package the library does not know, so it must not
    // stay behind.
    EXPECT_FALSE(std::filesystem::exists(f.path("Date/add/new.zip")));
}

TEST(Adding, NamesThatCannotBeKeysAreRefused) {
    // The package name serves as a key in the index. There "=" would end the key early, a leading
    // blank would be lost on reading, and "[" would open a section.
    for (const char* name : {"a=b.zip", " lead.zip", "[x].zip"}) {
        LibraryFixture f;
        EXPECT_FALSE(f.add(name)) << name;
        EXPECT_EQ(f.notice.texts(), (std::vector<std::string>{"无效的挂载项名称！"})) << name;
        EXPECT_EQ(f.indexText(), "<missing>") << name;
    }
}

TEST(Adding, GivesStoredNamesOnlyToRowsWithoutOne) {
    LibraryFixture f;
    // old.zip has a stored name in [get] and hand.zip has none, as in an index edited by hand.
    f.writeIndex("[n]\r\nn=2\r\n[add]\r\n1=old.zip\r\n2=hand.zip\r\n[挂载]\r\nold.zip=1\r\nhand.zip=0\r\n"
               "[get]\r\nold.zip=keep1234567890123a.zip\r\n");
    // The rows must be loaded before the add, since the add goes through the rows to fill in
    // missing stored names: hand.zip gets one along with new.zip, while old.zip keeps its own.
    loadLibraryList(f.state, gameOf(f.state));
    ASSERT_TRUE(f.add("new.zip"));
    EXPECT_EQ(f.read("get", "old.zip"), "keep1234567890123a.zip");
    EXPECT_TRUE(std::regex_match(f.read("get", "hand.zip"), std::regex("[0-9]{13}[a-z]\\.zip")));
    EXPECT_TRUE(std::regex_match(f.read("get", "new.zip"), std::regex("[0-9]{13}[a-z]\\.zip")));
    EXPECT_EQ(f.read("n", "n"), "3");
}

TEST(Adding, StampingTheNoteTime) {
    LibraryFixture f;
    ASSERT_TRUE(f.add("a.zip"));
    ASSERT_TRUE(f.add("b.zip"));
    stampNoteTime(f.state, gameOf(f.state), f.notice);  // nothing selected: the section is written unchanged
    EXPECT_EQ(f.read("time", "a.zip"), "");
    EXPECT_NE(f.indexText().find("[time]\r\na.zip=\r\nb.zip=\r\n"), std::string::npos) << f.indexText();
    f.select("b.zip");
    stampNoteTime(f.state, gameOf(f.state), f.notice);
    const std::string stamped = f.read("time", "b.zip");
    // The time parts are nested, each allowed only after the larger one: "2024年3月5日" and
    // "2024年3月5日9时30分" match, "2024年3月5日30分" does not.
    EXPECT_TRUE(std::regex_match(stamped, std::regex("[0-9]{4}年[0-9]{1,2}月[0-9]{1,2}日([0-9]+时([0-9]+分([0-9]+秒)?)?)?")))
        << stamped;
    // Rows count from 1, so b.zip, added second, is row 2.
    EXPECT_EQ(f.state.libraryList.cell(2, kNoteTimeColumn), stamped);
    EXPECT_TRUE(f.notice.shown().empty());
}

}  // namespace
}  // namespace korvana
