// The demo game folder: what it holds, and that it is made once, kept and laid out afresh on reset.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "demo/demo_folder.h"
#include "game/catalogue.h"
#include "game/restore.h"
#include "library/library_index.h"
#include "platform/gfx/gfx.h"
#include "support/game_fixture.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

using test::endedProcess;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

// Adds up the regular files at every depth; folders themselves count nothing. A missing folder
// makes the iterator throw.
std::uintmax_t bytesBelow(const std::filesystem::path& folder) {
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) total += entry.file_size();
    return total;
}

// The demo is laid out once for the whole suite and shared through static members, while each test
// gets its own WindowState. A change one test made to the folder would be seen by those that run
// after it.
class DemoLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new TempDir;
        error = new std::string(layOutDemo(dir->path() / "demo"));
    }
    static void TearDownTestSuite() {
        delete error;
        delete dir;
    }
    void SetUp() override {
        // A failed layout is kept as text and reported here, for each test. A fatal failure in
        // SetUp() keeps the test body from running on a half-made folder.
        ASSERT_EQ(*error, "");
        state.gameFolderEdit.set((dir->path() / "demo").string());
        fillCatalogueLists(state);
    }
    static TempDir* dir;
    static std::string* error;
    WindowState state;
};
TempDir* DemoLayout::dir = nullptr;
std::string* DemoLayout::error = nullptr;

TEST_F(DemoLayout, PassesTheGameFolderCheckWithTheDefaultList) {
    const auto root = dir->path() / "demo";
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "TCLS" / "Client.exe"));
    // Only the beginning is compared, because the file may go on with entries for mounted
    // packages. A file shorter than the default list gives a shorter substr and fails the
    // comparison.
    EXPECT_EQ(readBytes(root / "Game" / "ClientZips.txt").substr(0, kDefaultResourceList.size()),
              kDefaultResourceList);
    // 20u << 20 is 20 * 1048576 = 20971520 bytes, or 20 MiB.
    EXPECT_LT(bytesBelow(root), 20u << 20);
}

TEST_F(DemoLayout, EveryBuiltInItemHasAPackageAndAPreview) {
    int items = 0;
    for (const Category& category : categoryTable()) {
        if (category.kind == CategoryKind::Library) continue;
        for (const char* item : category.fixedItems) {
            ++items;
            const auto package = readBytes(*packageFileOf(gameOf(state), category, item));
            EXPECT_EQ(package.substr(0, 4), std::string("PK\3\4", 4)) << category.name << " " << item;
            const auto preview = LoadImageBytes(readBytes(*previewFileOf(gameOf(state), category, item)));
            ASSERT_TRUE(preview) << category.name << " " << item;
            EXPECT_GT(preview->width(), 0);
        }
        EXPECT_TRUE(gameOf(state).exists(previewMarkerFile(category.tile))) << category.name;
    }
    EXPECT_EQ(items, 125);
}

TEST_F(DemoLayout, NeighbouringPreviewsDiffer) {
    const Category& backgrounds = *categoryByName("载入背景");
    const auto first = LoadImageBytes(readBytes(*previewFileOf(gameOf(state), backgrounds, backgrounds.fixedItems[0])));
    const auto second = LoadImageBytes(readBytes(*previewFileOf(gameOf(state), backgrounds, backgrounds.fixedItems[1])));
    ASSERT_TRUE(first && second);
    EXPECT_NE(meanColour(*first), meanColour(*second));
}

TEST_F(DemoLayout, TheLibraryHoldsThreePackagesOneMountedOneGivenWithAPicture) {
    loadLibraryList(state, gameOf(state));
    const ListRows& rows = state.libraryList;
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.cell(1, kNameColumn), "冰霜守卫.zip");
    EXPECT_EQ(rows.cell(1, kStateColumn), kStateMountedText);
    EXPECT_EQ(rows.cell(2, kNameColumn), "星空载入背景.zip");
    EXPECT_EQ(rows.cell(2, kStateColumn), kStateAssignedText);
    EXPECT_EQ(rows.cell(2, kLabelColumn), "载入背景");
    EXPECT_EQ(rows.cell(3, kStateColumn), kStateInLibraryText);

    loadLibraryAssignments(state, gameOf(state));
    const Category& backgrounds = *categoryByName("载入背景");
    EXPECT_EQ(state.组合框载入背景.itemText(0), "星空载入背景");
    EXPECT_TRUE(LoadImageBytes(readBytes(*previewFileOf(gameOf(state), backgrounds, "星空载入背景"))));
    EXPECT_NE(readBytes(dir->path() / "demo" / "Game" / "ClientZips.txt").find("\r\nKorvana\\"), std::string::npos);
    // The packages' source folder is gone again.
    EXPECT_FALSE(std::filesystem::exists(dir->path() / "demo" / "新美化包"));
}

// The data folder comes from XDG_DATA_HOME for the length of a test.
class DemoFolderPlace : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string, because the pointer from getenv may not outlive the setenv below.
        // The optional keeps an unset variable apart from one set to an empty value, so TearDown()
        // can restore either.
        if (const char* old = std::getenv("XDG_DATA_HOME")) saved = old;
        setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    }
    void TearDown() override {
        if (saved) setenv("XDG_DATA_HOME", saved->c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
    }
    TempDir dir;
    std::optional<std::string> saved;
};

TEST_F(DemoFolderPlace, IsMadeOnceKeptAsTheUserLeftItAndLaidOutAfreshOnReset) {
    const auto expected = dir.path() / "korvana" / "demo";
    EXPECT_EQ(demoFolderPath(), expected);
    DemoFolder first = prepareDemoFolder(false);
    ASSERT_EQ(first.error, "");
    EXPECT_EQ(first.path, expected);
    EXPECT_TRUE(std::filesystem::exists(expected / "Date" / "add" / "add.ini"));

    // Leaves a mark that a fresh layout would overwrite: it must survive prepareDemoFolder(false)
    // and be gone after prepareDemoFolder(true).
    writeBytes(expected / "Game" / "ClientZips.txt", "changed by the user");
    DemoFolder again = prepareDemoFolder(false);
    EXPECT_EQ(again.path, expected);
    EXPECT_EQ(readBytes(expected / "Game" / "ClientZips.txt"), "changed by the user");

    DemoFolder reset = prepareDemoFolder(true);
    ASSERT_EQ(reset.error, "");
    EXPECT_NE(readBytes(expected / "Game" / "ClientZips.txt"), "changed by the user");
    // Nothing of the work folders is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "korvana"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(DemoFolderPlace, WorkFoldersOfKilledRunsAreRemovedAndThoseOfLiveRunsKept) {
    const auto parent = dir.path() / "korvana";
    const pid_t gone = endedProcess();
    // The parent process is sure to have an id of its own, different from this test's, so the
    // folder stands for another run that is still alive.
    const std::string live = std::to_string(::getppid());
    // Four leftovers: two carry the id of an ended process and must go, one carries a live id and
    // must stay, and x1 is no process id, so that folder is left alone as well.
    for (const std::string& name : {"demo.new-" + std::to_string(gone), "demo.old-" + std::to_string(gone),
                                    "demo.new-" + live, std::string("demo.new-x1")})
        writeBytes(parent / name / "Game" / "ClientZips.txt", "half");
    ASSERT_EQ(prepareDemoFolder(false).error, "");
    EXPECT_FALSE(std::filesystem::exists(parent / ("demo.new-" + std::to_string(gone))));
    EXPECT_FALSE(std::filesystem::exists(parent / ("demo.old-" + std::to_string(gone))));
    EXPECT_TRUE(std::filesystem::exists(parent / ("demo.new-" + live)));
    EXPECT_TRUE(std::filesystem::exists(parent / "demo.new-x1"));
}

TEST_F(DemoFolderPlace, AnUnwritableDataFolderIsAClearError) {
    // A regular file in the folder's place makes creation fail whatever rights the test runs with;
    // permission bits would not stop root.
    writeBytes(dir.path() / "korvana", "a file where the folder belongs");
    const DemoFolder demo = prepareDemoFolder(false);
    EXPECT_TRUE(demo.path.empty());
    // rfind with position 0 matches only at the very start, so this checks the beginning of the
    // message and leaves the rest open.
    EXPECT_EQ(demo.error.rfind("无法创建文件夹 ", 0), 0u) << demo.error;
}

}  // namespace
}  // namespace korvana
