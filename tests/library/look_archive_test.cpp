// Sharing a look as the window does it: every question through the notice, the outcome the
// window acts on, and what a No leaves.
#include <gtest/gtest.h>

#include "game/mount_state.h"
#include "library/look_archive.h"
#include "library/looks.h"
#include "library_fixture.h"
#include "support/python_zip.h"

namespace korvana {
namespace {

using test::LibraryFixture;
using test::readBytes;

// A look that mounts one library package, saved in from and exported to file.
void exportOne(LibraryFixture& from, const std::filesystem::path& file) {
    ASSERT_TRUE(from.add("蓝色界面.zip", "ours"));
    Look look;
    for (const char* key : kCategoryKeys) look.items[key] = "";
    look.lines = {"蓝色界面.zip"};
    {
        const FileWork work(gameOf(from.state));
        ASSERT_TRUE(saveLook(work, "甲", look));
    }
    ASSERT_EQ(exportLook(from.state, gameOf(from.state), from.notice, "甲", file), LookShareOutcome::Done);
}

TEST(LookArchive, TheApplyQuestionIsAskedOnlyWhenAskedForAndANoKeepsTheImport) {
    LibraryFixture from;
    const auto file = from.game.temp() / "甲.zip";
    exportOne(from, file);
    struct Case {
        ApplyAfterImport apply;
        int answer;  // to the apply question, when there is one
        bool asked;
        bool applied;
    };
    const Case cases[] = {
        {ApplyAfterImport::Ask, kResultNo, true, false},
        {ApplyAfterImport::Ask, kResultYes, true, true},
        {ApplyAfterImport::Always, kResultNo, false, true},
        {ApplyAfterImport::Never, kResultYes, false, false},
    };
    for (const Case& c : cases) {
        LibraryFixture to;
        to.notice.answer(c.answer);
        const LookImport imported = importLook(to.state, gameOf(to.state), to.notice, {}, file, std::nullopt, c.apply);
        EXPECT_EQ(imported.outcome, LookShareOutcome::Done);
        EXPECT_EQ(imported.name, "甲");
        EXPECT_EQ(imported.applied, c.applied);
        const auto texts = to.notice.texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "是否现在应用方案“甲”？"), c.asked ? 1 : 0);
        EXPECT_EQ(readBytes(to.path("Date/add/蓝色界面.zip")), readBytes(from.path("Date/add/蓝色界面.zip")));
        EXPECT_EQ(readLook(gameOf(to.state), "甲")->lines, std::vector<std::string>{"蓝色界面.zip"});
        EXPECT_EQ(to.read("挂载", "蓝色界面.zip"), c.applied ? "1" : "0");
    }
}

TEST(LookArchive, ANoToAQuestionOfTheImportIsDeclinedAndChangesNothing) {
    LibraryFixture from;
    const auto file = from.game.temp() / "甲.zip";
    exportOne(from, file);
    LibraryFixture to;
    ASSERT_TRUE(to.add("蓝色界面.zip", "theirs"));
    const auto before = test::folderSnapshot(to.game.root());
    const LookImport declined =
        importLook(to.state, gameOf(to.state), to.notice, {}, file, std::nullopt, ApplyAfterImport::Always);
    EXPECT_EQ(declined.outcome, LookShareOutcome::Declined);
    EXPECT_EQ(test::folderSnapshot(to.game.root()), before);
    ASSERT_EQ(to.notice.shown().size(), 1u);
    EXPECT_EQ(to.notice.shown()[0].buttons, NoticeButtons::YesNo);

    // An export onto a file that is there asks too; a No leaves the file.
    test::writeBytes(from.game.temp() / "乙.zip", "kept");
    EXPECT_EQ(exportLook(from.state, gameOf(from.state), from.notice, "甲", from.game.temp() / "乙.zip"),
              LookShareOutcome::Declined);
    EXPECT_EQ(readBytes(from.game.temp() / "乙.zip"), "kept");
    EXPECT_EQ(exportLook(from.state, gameOf(from.state), from.notice, "丙", from.game.temp() / "丙.zip"),
              LookShareOutcome::Failed);
    EXPECT_EQ(from.notice.shown().back().icon, NoticeIcon::Error);
}

}  // namespace
}  // namespace korvana
