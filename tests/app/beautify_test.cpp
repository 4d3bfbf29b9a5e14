/*
 * Drives the beautify view by clicks and checks what a player would see: title, preview picture,
 * which controls show, and notices. Most tests open the window, click the beautify tab, open a
 * tile and step through its list, then compare the controls with the list in the window's state.
 * Pictures and packages are written into the game folder before the click that needs them. The
 * current index is -1 while nothing is chosen, and going back keeps it until another category
 * opens.
 */
#include "app/window_fixture.h"
#include "game/catalogue.h"
#include "support/zip_builder.h"

namespace korvana::test {
namespace {

// Red marks the previews under test and blue the marker files, so a red pixel can come only from a
// preview.
constexpr Argb kRed = argb(255, 220, 0, 0);
constexpr Argb kBlue = argb(255, 0, 0, 220);

class BeautifyTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Both preview markers, so that no tile asks for the previews.
        writeBytes(game / "Date" / "侦察守卫操作.jpg", solidPicture(kBlue));
        writeBytes(game / "Date" / "zrbk" / "所有人变王者.jpg", solidPicture(kBlue));
    }
    // Indexes start at 0. Titles are compared with the list's own text, so these tests need no
    // copy of the item names.
    std::string item(int tile, int index) {
        return itemList(window->state(), *categoryByTile(tile))->itemText(index);
    }
    int current(int tile) { return itemList(window->state(), *categoryByTile(tile))->currentIndex(); }
    // Puts a picture where the window looks for this item's preview. Call it before stepping to
    // the item.
    void preview(int tile, int index, Argb colour) {
        const Category& c = *categoryByTile(tile);
        writeBytes(*previewFileOf(gameOf(window->state()), c, item(tile, index)), solidPicture(colour));
    }
    // Tiles are numbered from 1 and the array from 0, so tile 3 is categoryTiles[2].
    void openTile(int tile) {
        clickControl(window->controls().categoryTiles[static_cast<size_t>(tile - 1)]);
    }
    void step(const Ex_Button& button) { clickControl(button); }
    std::string title() { return window->controls().categoryTitleLabel.Caption(); }
    void back() { clickControl(window->controls().backButton); }
    // Compares red, green and blue and leaves the alpha byte out.
    static bool isColour(Argb pixel, Argb colour) { return (pixel & 0xFFFFFF) == (colour & 0xFFFFFF); }
};

TEST_F(BeautifyTest, ALongTitleStopsAtThePackageVersionAndShowsWhole) {
    open();
    clickControl(window->controls().beautifyTab);
    openTile(3);  // 守卫皮肤
    const std::string longest = "眼皮肤殇之木乃伊守卫";
    while (title() != longest && current(3) < 30) step(window->controls().nextButton);
    // The loop above also ends once the index reaches 30, so a title missing from the list fails
    // here rather than stepping without end.
    ASSERT_EQ(title(), longest);
    const RectF titleRect = window->controls().categoryTitleLabel.rect();
    // The label's right edge must not pass the left edge of the version label.
    EXPECT_LE(titleRect.x + titleRect.w, window->controls().packageVersionLabel.rect().x);
    // Resting the pointer on the title shows all of it.
    host->mouseMove(window->id(), static_cast<int>(titleRect.x) + 20, static_cast<int>(titleRect.y + titleRect.h / 2));
    // Lets the pointer rest long enough for the tooltip to come up.
    host->advance(500);
    EXPECT_EQ(window->controls().mainWindow.tooltip(), longest);
    EXPECT_NE(window->controls().mainWindow.tooltipWindow(), 0u);
}

TEST_F(BeautifyTest, ACategoryOpensAfreshResumesAndIsForgottenWhenAnotherOpens) {
    open();
    clickControl(window->controls().beautifyTab);
    openTile(5);  // 载入背景
    EXPECT_EQ(title(), "");
    EXPECT_EQ(current(5), -1);
    EXPECT_TRUE(window->controls().动画框.visible());
    EXPECT_FALSE(window->controls().homeTab.visible());
    EXPECT_TRUE(window->controls().packageVersionLabel.visible());
    // Written for the second item alone: the two steps below go from -1 to 0 to 1, and the first
    // of them meets no preview.
    preview(5, 1, kRed);
    step(window->controls().nextButton);
    step(window->controls().nextButton);
    EXPECT_EQ(title(), item(5, 1));
    EXPECT_TRUE(isColour(previewPixel(), kRed));

    back();
    EXPECT_TRUE(window->controls().categoryTiles[0].visible());
    EXPECT_FALSE(window->controls().动画框.visible());
    openTile(5);  // the same category: exactly where it was left
    EXPECT_EQ(current(5), 1);
    EXPECT_EQ(title(), item(5, 1));
    EXPECT_TRUE(isColour(previewPixel(), kRed));

    back();
    openTile(2);  // another category forgets the first one's item
    EXPECT_EQ(current(5), -1);
    back();
    openTile(5);
    EXPECT_EQ(title(), "");
    // A fresh opening must also drop the picture left from the earlier visit.
    EXPECT_FALSE(isColour(previewPixel(), kRed));
}

TEST_F(BeautifyTest, SteppingStopsAtBothEndsAndKeepsThePictureWithoutAPreview) {
    open();
    clickControl(window->controls().beautifyTab);
    openTile(7);
    const int last = itemList(window->state(), *categoryByTile(7))->count() - 1;
    preview(7, 0, kRed);
    step(window->controls().previousButton);  // nothing selected stays so
    EXPECT_EQ(current(7), -1);
    step(window->controls().nextButton);
    EXPECT_EQ(title(), item(7, 0));
    EXPECT_TRUE(isColour(previewPixel(), kRed));
    step(window->controls().nextButton);  // no preview: the title changes, the picture stays
    EXPECT_EQ(title(), item(7, 1));
    EXPECT_TRUE(isColour(previewPixel(), kRed));
    // Here the file exists but cannot be decoded, unlike the step before, where there was none.
    writeBytes(*previewFileOf(gameOf(window->state()), *categoryByTile(7), item(7, 2)), "not a picture");
    step(window->controls().nextButton);  // nor does a preview that is no picture blank it
    EXPECT_EQ(title(), item(7, 2));
    EXPECT_TRUE(isColour(previewPixel(), kRed));
    // From index 2 the end is last - 2 steps away, so five of these clicks push against it.
    for (int i = 0; i < last + 3; ++i) step(window->controls().nextButton);
    EXPECT_EQ(current(7), last);
    EXPECT_EQ(title(), item(7, last));
    // Getting from last to -1 takes last + 1 steps; the two left over show that it stops there.
    // Stepping back past the first item clears the choice.
    for (int i = 0; i < last + 3; ++i) step(window->controls().previousButton);
    EXPECT_EQ(current(7), -1);
    EXPECT_EQ(title(), "");
}

// Preview mode 2 is the centred one. It comes with a chosen item of tile 6: the first step sets
// it, and reopening the tile sets it at once because the item is remembered. Going back returns to
// 1, and tile 5 stays at 1 even after a step.
TEST_F(BeautifyTest, SkillBordersStandCentredFromTheirFirstStepUntilBack) {
    open();
    clickControl(window->controls().beautifyTab);
    openTile(6);
    EXPECT_EQ(window->previewMode(), 1);
    step(window->controls().nextButton);
    EXPECT_EQ(window->previewMode(), 2);
    back();
    EXPECT_EQ(window->previewMode(), 1);
    openTile(6);  // reopened right after: centred at once
    EXPECT_EQ(window->previewMode(), 2);
    back();
    openTile(5);
    step(window->controls().nextButton);
    EXPECT_EQ(window->previewMode(), 1);
}

TEST_F(BeautifyTest, MountingTheShownItemListsIt) {
    open();
    clickControl(window->controls().beautifyTab);
    openTile(2);
    // Answered by the first of the two notices expected below.
    clickControl(window->controls().mountButton);  // nothing chosen yet
    step(window->controls().nextButton);
    // The package must be in place before the second click, which mounts it.
    writeZip(*packageFileOf(gameOf(window->state()), *categoryByTile(2), item(2, 0)), {{"a.txt", "a"}});
    clickControl(window->controls().mountButton);
    EXPECT_EQ(noticeTexts(), (std::vector<std::string>{"请选择一个美化方案！", "挂载完成"}));
    EXPECT_NE(game.resourceList().find("Korvana\\zrbk.zip"), std::string::npos);
}

TEST_F(BeautifyTest, AMissingMarkerAsksAndTheViewOpensEitherWay) {
    // Takes away one of the two markers SetUp wrote; tile 3 depends on this one and tile 1 on the
    // other.
    std::filesystem::remove(game / "Date" / "zrbk" / "所有人变王者.jpg");
    open();
    clickControl(window->controls().beautifyTab);
    openTile(3);
    EXPECT_EQ(noticeTexts(), (std::vector<std::string>{"缺少预览文件，是否下载预览文件？"}));
    EXPECT_TRUE(window->controls().backButton.visible());
    back();
    openTile(3);  // asked again at every opening
    EXPECT_EQ(noticeTexts().size(), 2u);
    back();
    openTile(1);  // its own marker is there
    // The count is still 2, so this opening asked nothing.
    EXPECT_EQ(noticeTexts().size(), 2u);
}

TEST_F(BeautifyTest, BackAlwaysReturnsToTheTilesAndHidesTheLibrary) {
    open();
    clickControl(window->controls().beautifyTab);
    // Tile 9 is the library, which has a list and a drop hint of its own to hide.
    for (int tile : {1, 4, 8, 9}) {
        openTile(tile);
        back();
        // Controls not named in either branch are ignored, since their state after going back is
        // not the subject here.
        for (const auto& [name, shown] : visibility()) {
            if (name == "libraryList" || name == "dropHintLabel" || name == "动画框" || name == "backButton" ||
                name == "categoryTitleLabel" || name == "packageVersionLabel") {
                EXPECT_FALSE(shown) << name << " after tile " << tile;
            } else if (name == "categoryTiles" || name == "homeTab") {
                EXPECT_TRUE(shown) << name << " after tile " << tile;
            }
        }
    }
}

}  // namespace
}  // namespace korvana::test
