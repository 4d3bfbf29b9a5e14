// A package added again under a listed name: same bytes, a replacement after the question, a No.
#include <gtest/gtest.h>

#include <set>

#include "game/category_mount.h"
#include "library/adding.h"
#include "library/assigning.h"
#include "library/library_index.h"
#include "library/mounting.h"
#include "library/replacing.h"
#include "library_fixture.h"
#include "support/zip_builder.h"

namespace korvana {
namespace {

using test::LibraryFixture;
using test::readBytes;
using test::writeBytes;
using test::zipHolding;

// A set, because the order of a directory listing is unspecified. Comparing whole sets also
// catches leftover temporary files, which a check for single names would miss.
std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

// Each case sets up a fresh library with two packages, adds the first one again, and compares the
// files, the index, the resource list and the notices with what they were before.
TEST(Replacing, AListedNameIsReplacedInPlaceOnlyWhenAgreed) {
    struct Case {
        const char* what;
        bool mounted;
        const char* content;  // of the package added again
        // Queued even where no question is expected. The case with the same bytes has a Yes
        // waiting, so a question asked by mistake would show up in the texts.
        int answer;
        // The notices of the second add only.
        std::vector<std::string> texts;
        bool replaced;
    };
    const Case cases[] = {
        {"not mounted", false, "second", kResultYes, {"替换已有的美化包？\r\n蓝色界面.zip", "已替换美化包：蓝色界面.zip"}, true},
        {"mounted: the game's copy too", true, "second", kResultYes, {"替换已有的美化包？\r\n蓝色界面.zip", "已替换美化包：蓝色界面.zip"}, true},
        {"same bytes", true, "first", kResultYes, {"美化包库中已有这个美化包（内容相同）：蓝色界面.zip"}, false},
        {"declined", true, "second", kResultNo, {"替换已有的美化包？\r\n蓝色界面.zip", "请勿添加重复文件！"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryFixture f;
        const std::string name = "蓝色界面.zip";
        ASSERT_TRUE(f.add(name, "first"));
        ASSERT_TRUE(f.add("其他.zip", "other"));
        f.select(name);
        // Gives the entry a note time, so that comparing the index text also shows whether a
        // replacement keeps it.
        stampNoteTime(f.state, gameOf(f.state), f.notice);
        if (c.mounted) mountLibraryPackage(f.state, gameOf(f.state), f.services);
        const std::string stored = f.read("get", name);
        const std::string indexBefore = f.indexText();
        const std::string listBefore = f.game.resourceList();
        // The setup may have shown notices already, such as the one for the mount; the texts are
        // collected from this position on.
        const size_t shownBefore = f.notice.shown().size();

        // The question comes up inside addPackageFromDialog, so its answer and the chosen file
        // must both be queued before the call.
        f.notice.answer(c.answer);
        f.files.answers.push_back(f.sourceFile(name, zipHolding(c.content)).string());
        addPackageFromDialog(f.state, gameOf(f.state), f.services);

        const auto shown = f.notice.shown();
        std::vector<std::string> texts;
        for (size_t i = shownBefore; i < shown.size(); ++i) texts.push_back(shown[i].text);
        EXPECT_EQ(texts, c.texts);
        // The library file and the mounted copy must always agree: both new after a replacement,
        // both "first" otherwise.
        const std::string expected = zipHolding(c.replaced ? c.content : "first");
        EXPECT_EQ(readBytes(f.path("Date/add/" + name)), expected);
        if (c.mounted) EXPECT_EQ(readBytes(f.path("Game/Korvana/" + stored)), expected);
        else EXPECT_FALSE(std::filesystem::exists(f.path("Game/Korvana/" + stored)));
        // The entry is the one it was: state, note time, stored name, place in the order.
        EXPECT_EQ(f.indexText(), indexBefore);
        // A replacement rewrites the mounted copy under its stored name, so the game's list needs
        // no change.
        EXPECT_EQ(f.game.resourceList(), listBefore);
        EXPECT_EQ(f.state.libraryList.rowCount(), 2);
        // The old file is not left beside the new one.
        EXPECT_EQ(namesIn(f.path("Date/add")), (std::set<std::string>{"add.ini", name, "其他.zip"}));
        EXPECT_EQ(readBytes(f.path("Date/add/其他.zip")), zipHolding("other"));
    }
}

TEST(Replacing, AQuestionIsNotAskedTwiceAndARefusalIsAWarning) {
    LibraryFixture f;
    ASSERT_TRUE(f.add("skin.zip", "first"));
    // Choosing No ends in two notices, the question and then the refusal, both under the same
    // title.
    EXPECT_FALSE(f.add("skin.zip", "second"));  // no answer queued: No
    const auto shown = f.notice.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].buttons, NoticeButtons::YesNo);
    EXPECT_EQ(shown[0].title, "出现重复");
    EXPECT_EQ(shown[1].icon, NoticeIcon::Warning);
    EXPECT_EQ(shown[1].title, "出现重复");
}

// A package given to a category is copied there, and the category mounts that copy: both follow.
TEST(Replacing, APackageGivenToACategoryReplacesItsCopiesThere) {
    LibraryFixture f;
    const std::string name = "星空.zip";
    ASSERT_TRUE(f.add(name, "first"));
    f.select(name);
    assignToCategory(f.state, gameOf(f.state), f.notice, *assignTargetByLabel("载入背景"));
    ASSERT_EQ(readBytes(f.path("Date/bg/" + name)), zipHolding("first"));
    f.state.currentCategory.set("载入背景");
    // The assigned package is expected as the first item. The check of bg.zip below would fail if
    // another one were mounted.
    f.state.组合框载入背景.setCurrentIndex(0);
    mountCategoryItem(f.state, gameOf(f.state), f.notice, f.downloads);
    ASSERT_EQ(readBytes(f.path("Game/Korvana/bg.zip")), zipHolding("first"));
    // Back to the library page, where packages are added; the category stays mounted.
    f.state.currentCategory.set(kLibraryCategory);
    const std::string indexBefore = f.indexText();

    f.notice.answer(kResultYes);
    f.files.answers.push_back(f.sourceFile(name, zipHolding("second")).string());
    addPackageFromDialog(f.state, gameOf(f.state), f.services);

    // Three files must follow the new bytes: the library's own, the category's copy in Date/bg,
    // and the mounted copy, which bears the category's fixed name bg.zip instead of a stored name.
    EXPECT_EQ(readBytes(f.path("Date/add/" + name)), zipHolding("second"));
    EXPECT_EQ(readBytes(f.path("Date/bg/" + name)), zipHolding("second"));
    EXPECT_EQ(readBytes(f.path("Game/Korvana/bg.zip")), zipHolding("second"));
    EXPECT_EQ(f.indexText(), indexBefore);
    // The package still belongs to the category after the replacement; it is not reset to a newly
    // added one.
    EXPECT_EQ(f.rows(), (std::vector<std::string>{name + "|已添加|载入背景|"}));
}

TEST(Replacing, ACopyThatCannotBeReplacedIsAnErrorAndTheLibraryKeepsTheNewFile) {
    LibraryFixture f;
    ASSERT_TRUE(f.add("skin.zip", "first"));
    f.select("skin.zip");
    mountLibraryPackage(f.state, gameOf(f.state), f.services);
    const std::string stored = f.read("get", "skin.zip");
    // A folder where the mounted copy stands cannot be replaced by a file.
    std::filesystem::remove(f.path("Game/Korvana/" + stored));
    std::filesystem::create_directories(f.path("Game/Korvana/" + stored + "/inside"));
    const size_t before = f.notice.shown().size();

    f.notice.answer(kResultYes);
    f.files.answers.push_back(f.sourceFile("skin.zip", zipHolding("second")).string());
    addPackageFromDialog(f.state, gameOf(f.state), f.services);

    const auto shown = f.notice.shown();
    // The question and then the error; there is no message of success in between.
    ASSERT_EQ(shown.size(), before + 2);
    EXPECT_TRUE(shown.back().text.starts_with("美化包已替换，挂载的副本没有更新：")) << shown.back().text;
    EXPECT_EQ(shown.back().icon, NoticeIcon::Error);
    // The replacement in the library is not rolled back when the mounted copy fails, and the check
    // below shows that no temporary file stays behind.
    EXPECT_EQ(readBytes(f.path("Date/add/skin.zip")), zipHolding("second"));
    EXPECT_EQ(namesIn(f.path("Date/add")), (std::set<std::string>{"add.ini", "skin.zip"}));
}

TEST(Replacing, TheOldFileIsSetAsideOnlyAfterTheNewOneStands) {
    LibraryFixture f;
    writeBytes(f.path("Date/add/old.zip"), "old bytes");
    const GameOperation game = gameOf(f.state);
    std::optional<FilePath> kept;
    // The new bytes take over the name while the old file lives on beside it under a temporary
    // name, which is handed back in kept. The old bytes can thus not be lost if the copy fails.
    ASSERT_TRUE(copyFileKeepingOld(f.sourceFile("new.zip", "new bytes"), *game.file("\\Date\\add\\old.zip"), kept));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(readBytes(f.path("Date/add/old.zip")), "new bytes");
    EXPECT_EQ(readBytes(kept->full()), "old bytes");
    EXPECT_TRUE(isWriterTemporaryName(kept->filename().string()));
    const FileWork work(game);
    EXPECT_TRUE(setAsideReplacedPackage(work, "old.zip", *kept));
    // The old file has left Date/add, so only the new one remains under the package's name.
    EXPECT_EQ(namesIn(f.path("Date/add")), (std::set<std::string>{"old.zip"}));

    // Nothing stood there: nothing is kept.
    ASSERT_TRUE(copyFileKeepingOld(f.sourceFile("new.zip", "new bytes"), *game.file("\\Date\\add\\fresh.zip"), kept));
    // kept still held the path from the first call, so this shows that the copy clears it when
    // there was no old file. A stale path would make the caller set aside the wrong file.
    EXPECT_FALSE(kept.has_value());
    EXPECT_EQ(readBytes(f.path("Date/add/fresh.zip")), "new bytes");
}

}  // namespace
}  // namespace korvana
