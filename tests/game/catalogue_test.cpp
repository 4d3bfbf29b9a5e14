/*
 * Checks the fixed category table and the option lists filled from it: lookups by tile, name and
 * entry key must land on the same rows, and the paths, list entries and download keys derived from
 * a row must fit together. Tests that need lists fill a fresh WindowState through
 * fillCatalogueLists, then read or move the selection of an OptionList. Where real files or a game
 * folder matter, a MountFixture supplies them. Item and folder names are compared literally, so
 * renaming one in the table has to be matched here.
 */
#include "game/catalogue.h"

#include <gtest/gtest.h>

#include "game/mount_state.h"
#include "mount_fixture.h"

namespace korvana::test {
namespace {

// Tiles count from 1 and the array from 0, so tile 1 is names[0] and tile 9 is names[8]. Comparing
// pointers shows that both lookups return the very same row, not an equal copy.
TEST(Catalogue, NameAndTileLookUpTheSameRows) {
    const char* names[] = {"界面美化", "载入边框", "守卫皮肤", "大厅修改", "载入背景",
                           "技能边框", "大龙皮肤", "其他",     "英雄皮肤"};
    for (int tile = 1; tile <= 9; ++tile) {
        const Category* byTile = categoryByTile(tile);
        ASSERT_NE(byTile, nullptr) << tile;
        EXPECT_EQ(byTile->name, names[tile - 1]);
        EXPECT_EQ(categoryByName(names[tile - 1]), byTile);
    }
    // 0 and 10 lie just outside the valid range at either end.
    EXPECT_EQ(categoryByTile(0), nullptr);
    EXPECT_EQ(categoryByTile(10), nullptr);
    EXPECT_EQ(categoryByName(""), nullptr);
    EXPECT_EQ(categoryByName("界面UI"), nullptr);  // the entry key is not the category's name
}

// The count includes the restore item, so the last text sits at count - 1: index 2 for the three
// items of 大龙皮肤.
struct ListShape {
    const char* category;
    int count;
    const char* first;
    const char* last;
};

TEST(Catalogue, FillsEveryListWithItsFixedItemsInOrderAndNothingSelected) {
    // 大厅修改 and 其他 have items too but are not of the List kind, so the restore item check below
    // passes over them.
    const ListShape shapes[] = {
        {"界面美化", 49, "安装蓝色系科幻界面UI", "还原默认界面UI"},
        {"载入边框", 12, "所有人变钻石", "还原默认载入边框"},
        {"守卫皮肤", 21, "眼皮肤SKT守卫", "还原默认守卫皮肤"},
        {"大厅修改", 14, "黑色科技客户端界面", "还原客户端界面"},
        {"载入背景", 11, "载入宇宙Ⅰ", "载入默认背景"},
        {"技能边框", 10, "多彩技能框", "默认技能框"},
        {"大龙皮肤", 3, "Dota2-肉山", "还原默认"},
        {"其他", 5, "不可恢复-恶魔防御塔", "卸载最强王者资料框"},
    };
    WindowState state;
    fillCatalogueLists(state);
    for (const ListShape& shape : shapes) {
        const Category& category = categoryNamed(shape.category);
        const OptionList& list = *itemList(state, category);
        EXPECT_EQ(list.count(), shape.count) << shape.category;
        EXPECT_EQ(list.itemText(0), shape.first) << shape.category;
        EXPECT_EQ(list.itemText(shape.count - 1), shape.last) << shape.category;
        // An index of -1 means that nothing is selected; the current text is then empty rather
        // than the first item.
        EXPECT_EQ(list.currentIndex(), -1) << shape.category;
        EXPECT_EQ(currentItemText(state, category), "") << shape.category;
        // The restore item of a list category is the last fixed item.
        if (category.kind == CategoryKind::List) {
            EXPECT_EQ(category.restoreItem, shape.last);
        }
    }
    // This category has no fixed list at all, so callers must expect a null pointer here.
    EXPECT_EQ(itemList(state, categoryNamed("英雄皮肤")), nullptr);
}

TEST(Catalogue, InterfaceItemsAreInstallThemesThenTheRestoreItem) {
    WindowState state;
    fillCatalogueLists(state);
    const auto items = state.组合框界面UI.items();
    ASSERT_EQ(items.size(), 49u);
    EXPECT_EQ(items[3], "安装Tolvane界面UI");
    EXPECT_EQ(items[11], "安装钻石Ⅲ界面UI");
    EXPECT_EQ(items[47], "安装紫色界面UI");
    // Stops one short of the end: of the 49 items, 0 to 47 install a theme and 48 is the restore
    // item, which begins differently.
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        EXPECT_TRUE(items[i].starts_with("安装") && items[i].ends_with("界面UI")) << items[i];
    }
}

TEST(Catalogue, ListRowsAgreeWithTheirEntriesAndStateKeys) {
    WindowState state;
    int lists = 0;
    for (const Category& category : categoryTable()) {
        if (category.kind != CategoryKind::List) {
            // Only list categories own an entry in the resource list, so the others must have
            // neither an entry field nor a mounted file.
            EXPECT_EQ(entryField(state, category), nullptr) << category.name;
            EXPECT_TRUE(category.mountedFile.empty()) << category.name;
            continue;
        }
        ++lists;
        // The mounted file is the file that the category's list entry names.
        EXPECT_EQ("\\Game\\" + categoryEntryText(category.entryKey), category.mountedFile) << category.name;
        // The entry field is the one that into.ini keys by the same name.
        bool found = false;
        // Compares field addresses, since two fields that are both still empty would look equal by
        // value.
        for (const auto& [name, field] : state.categoryEntries())
            if (name == category.entryKey) found = field == entryField(state, category);
        EXPECT_TRUE(found) << category.name;
    }
    // Counting the rows keeps the loop from passing because it met no list category.
    EXPECT_EQ(lists, 6);
    // For this category the entry key and the name differ, and the name must not work as a key;
    // 载入背景 uses one text for both.
    EXPECT_EQ(categoryByEntryKey("界面UI"), &categoryNamed("界面美化"));
    EXPECT_EQ(categoryByEntryKey("载入背景"), &categoryNamed("载入背景"));
    EXPECT_EQ(categoryByEntryKey("界面美化"), nullptr);
    EXPECT_EQ(categoryByEntryKey(""), nullptr);
}

TEST(Catalogue, PackageAndPreviewPathsFollowFromTheItemName) {
    // The category gives the folder and the item gives the file name, with .zip for the package
    // and .jpg for the preview. The paths start with a backslash and are relative to the game
    // folder.
    EXPECT_EQ(packagePathOf(categoryNamed("载入边框"), "白银变王者"), "\\Date\\zrbk\\白银变王者.zip");
    EXPECT_EQ(previewPathOf(categoryNamed("载入边框"), "白银变王者"), "\\Date\\zrbk\\白银变王者.jpg");
    // Interface previews lie apart from the packages.
    EXPECT_EQ(packagePathOf(categoryNamed("界面美化"), "安装萌系界面UI"), "\\Date\\img\\安装萌系界面UI.zip");
    EXPECT_EQ(previewPathOf(categoryNamed("界面美化"), "安装萌系界面UI"), "\\Date\\back\\安装萌系界面UI.jpg");
    EXPECT_EQ(packagePathOf(categoryNamed("大厅修改"), "S3客户端界面"), "\\Date\\khd\\S3客户端界面.zip");
    EXPECT_EQ(packagePathOf(categoryNamed("其他"), "最强王者资料框"), "\\Date\\qt\\最强王者资料框.zip");
}

TEST(Catalogue, CurrentPackageFileIsFoundWhateverTheFolderCase) {
    MountFixture f;
    // The table spells these folders Date, img and back. The lookup must ignore case and return
    // the spelling on disk, which matters on a case-sensitive file system.
    writeBytes(f.game / "date" / "Img" / "安装萌系界面UI.zip", "pkg");
    writeBytes(f.game / "date" / "BACK" / "安装萌系界面UI.jpg", "jpg");
    f.select("界面美化", "安装萌系界面UI");
    const Category& category = categoryNamed("界面美化");
    const std::string item = currentItemText(f.state, category);
    EXPECT_EQ(*packageFileOf(gameOf(f.state), category, item), f.game / "date" / "Img" / "安装萌系界面UI.zip");
    EXPECT_EQ(*previewFileOf(gameOf(f.state), category, item), f.game / "date" / "BACK" / "安装萌系界面UI.jpg");
}

TEST(Catalogue, ItemNamesThatAreNotPlainFileNamesHaveNoFiles) {
    MountFixture f;
    const Category& category = categoryNamed("载入背景");
    // Such a name could lead out of the package folder or into another one, so separators of
    // either style give no path.
    EXPECT_FALSE(packageFileOf(gameOf(f.state), category, "..\\..\\x"));
    EXPECT_FALSE(previewFileOf(gameOf(f.state), category, "a/b"));
    // No package was written for this item, so a result means that the name can be turned into a
    // path, not that the file exists.
    EXPECT_TRUE(packageFileOf(gameOf(f.state), category, "载入佐助"));
    // Without a game folder there is no root to resolve against, so the same item now has no path.
    f.state.gameFolderEdit.set("");
    EXPECT_FALSE(packageFileOf(gameOf(f.state), category, "载入佐助"));
}

// 白银变王者 in 载入边框 yields the key 载入边框, so the items of such a category share one download. 载入佐助 in
// 载入背景 yields its own name.
TEST(Catalogue, DownloadKeyIsTheCategoryForThreeCategoriesAndTheItemElsewhere) {
    struct Case {
        const char* category;
        const char* item;
        const char* key;
    };
    const Case cases[] = {
        {"载入边框", "白银变王者", "载入边框"},       {"守卫皮肤", "眼皮肤雪人守卫", "守卫皮肤"},
        {"技能边框", "红色技能框", "技能边框"},       {"界面美化", "安装萌系界面UI", "安装萌系界面UI"},
        {"载入背景", "载入佐助", "载入佐助"},         {"大龙皮肤", "基尔加丹", "基尔加丹"},
        {"大厅修改", "S3客户端界面", "S3客户端界面"}, {"其他", "最强王者资料框", "最强王者资料框"},
    };
    for (const Case& c : cases) EXPECT_EQ(downloadKeyFor(categoryNamed(c.category), c.item), c.key) << c.category;
}

TEST(Catalogue, StepsThroughTheBaronListAndStaysOnTheLastItem) {
    WindowState state;
    fillCatalogueLists(state);
    OptionList& list = state.组合框大龙皮肤;
    const char* expected[] = {"Dota2-肉山", "基尔加丹", "还原默认", "还原默认"};
    // The index starts at -1 and is asked to become 0, 1, 2 and then 3; with three items the last
    // request is held at 2.
    for (int step = 0; step < 4; ++step) {
        list.setCurrentIndex(list.currentIndex() + 1);
        EXPECT_EQ(list.currentText(), expected[step]);
    }
    // An index below -1 is taken as no selection.
    list.setCurrentIndex(-7);
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(list.currentText(), "");
}

TEST(Catalogue, SelectsByPrefixWithoutCaseAndSelectsNothingWithoutMatch) {
    WindowState state;
    fillCatalogueLists(state);
    OptionList& list = state.组合框大龙皮肤;
    EXPECT_TRUE(list.selectByPrefix("dota2"));
    EXPECT_EQ(list.currentText(), "Dota2-肉山");
    EXPECT_TRUE(list.selectByPrefix("还原"));
    EXPECT_EQ(list.currentIndex(), 2);
    // A failed search clears the selection made just before, going from index 2 to -1, so a stale
    // item cannot be mounted by mistake.
    EXPECT_FALSE(list.selectByPrefix("不存在"));
    EXPECT_EQ(list.currentIndex(), -1);
}

TEST(Catalogue, LibraryItemsStandAboveTheFixedItems) {
    WindowState state;
    fillCatalogueLists(state);
    // Inserting on top moves each fixed item down by one: 11 items become 12 and the former index
    // 0 becomes 1. An index is therefore no lasting identity for an item.
    state.组合框载入背景.insertTop("我的背景");
    EXPECT_EQ(state.组合框载入背景.count(), 12);
    EXPECT_EQ(state.组合框载入背景.itemText(0), "我的背景");
    EXPECT_EQ(state.组合框载入背景.itemText(1), "载入宇宙Ⅰ");
}

}  // namespace
}  // namespace korvana::test
