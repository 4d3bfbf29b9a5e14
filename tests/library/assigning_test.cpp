// Giving packages to categories, taking them back, and item pictures.
#include <gtest/gtest.h>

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

TEST(Assigning, EachTargetGetsItsCopyItemAndLabel) {
    struct Expected {
        const char* copy;
        const char* madeCopy;  // where the category's folder was missing: the folder as the game spells it
        // A pointer to member, because each round has its own fixture and the list must be reached
        // through that round's state.
        OptionList WindowState::*list;
    };
    // Row k is checked against assignTargets()[k], so this table must keep the order of the
    // targets. Only the first row has two spellings: an existing "img" is used as it is, a missing
    // one is made as "Img", which are different folders on a case-sensitive file system.
    const Expected expected[] = {
        {"Date/img/p.zip", "Date/Img/p.zip", &WindowState::组合框界面UI},
        {"Date/zrbk/p.zip", "Date/zrbk/p.zip", &WindowState::组合框载入边框},
        {"Date/swpf/p.zip", "Date/swpf/p.zip", &WindowState::组合框守卫皮肤},
        {"Date/bg/p.zip", "Date/bg/p.zip", &WindowState::组合框载入背景},
        {"Date/jnbk/p.zip", "Date/jnbk/p.zip", &WindowState::组合框技能边框},
        {"Date/dlpf/p.zip", "Date/dlpf/p.zip", &WindowState::组合框大龙皮肤},
    };
    // Also where the category's folder is not there yet (none of its packages downloaded).
    for (size_t i = 0; i < 2 * assignTargets().size(); ++i) {
        // The first pass over the targets keeps the folders, the second removes them. With six
        // targets, i=1 and i=7 both give k=1, and only i=7 has folderMissing set.
        const size_t k = i % assignTargets().size();
        const bool folderMissing = k != i;
        const AssignTarget& target = assignTargets()[k];
        LibraryFixture f;
        ASSERT_TRUE(f.add("p.zip", "pkg"));
        f.select("p.zip");
        if (folderMissing) std::filesystem::remove_all(f.path(expected[k].copy).parent_path());
        // Counted per list, as the lists start with differing built-in items.
        const int before = (f.state.*(expected[k].list)).count();
        assignToCategory(f.state, gameOf(f.state), f.notice, target);
        EXPECT_TRUE(f.notice.shown().empty()) << target.label;
        EXPECT_EQ(readBytes(f.path(folderMissing ? expected[k].madeCopy : expected[k].copy)), zipHolding("pkg"))
            << target.label;
        // The new item goes to the top of the list and shows the package name without ".zip".
        EXPECT_EQ((f.state.*(expected[k].list)).itemText(0), "p") << target.label;
        EXPECT_EQ((f.state.*(expected[k].list)).count(), before + 1) << target.label;
        EXPECT_EQ(f.rows(), (std::vector<std::string>{"p.zip|已添加|" + std::string(target.label) + "|"}));
        // In [挂载] an assigned package is 2, where a free one is 0. The row's status text and the
        // label in [in] have to agree with it.
        EXPECT_EQ(f.read("挂载", "p.zip"), "2");
        EXPECT_EQ(f.read("in", "p.zip"), target.label);
    }
}

TEST(Assigning, Refusals) {
    LibraryFixture f;
    ASSERT_TRUE(f.add("m.zip"));
    ASSERT_TRUE(f.add("a.zip"));
    f.select("m.zip");
    // Mounting gives a notice of its own, which takes index 0. That is why the refusals below are
    // read from index 1.
    mountLibraryPackage(f.state, gameOf(f.state), f.services);
    assignToCategory(f.state, gameOf(f.state), f.notice, assignTargets()[0]);
    // Rows count from 1, so selecting 0 leaves nothing selected.
    f.state.libraryList.select(0);
    assignToCategory(f.state, gameOf(f.state), f.notice, assignTargets()[0]);
    f.select("a.zip");
    // This first assignment succeeds silently. The next two are refused, once for the same target
    // and once for another, so the total is 5: the mount, the mounted package, no selection and
    // these two.
    assignToCategory(f.state, gameOf(f.state), f.notice, assignTargets()[1]);
    assignToCategory(f.state, gameOf(f.state), f.notice, assignTargets()[1]);
    assignToCategory(f.state, gameOf(f.state), f.notice, assignTargets()[2]);
    const auto shown = f.notice.shown();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[1].text, "该美化项已挂载，请卸载后再进行此操作！");
    EXPECT_EQ(shown[1].title, "无效");
    EXPECT_EQ(shown[1].icon, NoticeIcon::Warning);
    EXPECT_EQ(shown[2].text, "请选择一个挂载项！");
    EXPECT_EQ(shown[2].title, "未选中");
    EXPECT_EQ(shown[2].icon, NoticeIcon::Information);
    EXPECT_EQ(shown[3].text, "目标已有归属，请先[添加到美化项<卸载美化项]！");
    EXPECT_EQ(shown[4].text, "目标已有归属，请先[添加到美化项<卸载美化项]！");
    EXPECT_EQ(shown[4].title, "未选中");
    EXPECT_EQ(f.state.组合框载入边框.itemText(0), "a");
    // The built-in item right below "a" shows that the refused repeat did not insert the package a
    // second time.
    EXPECT_EQ(f.state.组合框载入边框.itemText(1), "所有人变钻石");
    EXPECT_EQ(f.state.组合框界面UI.itemText(0), "安装蓝色系科幻界面UI");

    // After "卸载" the mounted package can be assigned.
    f.select("m.zip");
    // Unmounting works on the selected row, so m.zip has to be selected again first. The same
    // selection then serves the assignment.
    unmountLibraryPackage(f.state, gameOf(f.state), f.services);
    assignToCategory(f.state, gameOf(f.state), f.notice, assignTargets()[0]);
    EXPECT_EQ(f.state.组合框界面UI.itemText(0), "m");
}

TEST(Assigning, ACategoryFolderThatCannotBeMadeIsReported) {
    LibraryFixture f;
    ASSERT_TRUE(f.add("p.zip"));
    f.select("p.zip");
    std::filesystem::remove_all(f.path("Date/dlpf"));
    // A plain file under the folder's name keeps the folder from being made, so the copy has no
    // place to go.
    writeBytes(f.path("Date/dlpf"), "a file where the folder belongs");
    assignToCategory(f.state, gameOf(f.state), f.notice, assignTargets()[5]);
    ASSERT_EQ(f.notice.shown().size(), 1u);
    EXPECT_TRUE(f.notice.shown()[0].text.starts_with("添加失败：")) << f.notice.shown()[0].text;
    EXPECT_EQ(f.notice.shown()[0].icon, NoticeIcon::Error);
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"p.zip|未挂载||"}));
    EXPECT_EQ(f.read("挂载", "p.zip"), "0");
    // The three built-in items only: a failed copy must not leave an item that points to no
    // package.
    EXPECT_EQ(f.state.组合框大龙皮肤.count(), 3);
}

// An assignment is done whole or not at all: an index that cannot be written takes the copy away.
TEST(Assigning, AnIndexThatCannotBeWrittenLeavesNoCopyBehind) {
    LibraryFixture f;
    ASSERT_TRUE(f.add("p.zip"));
    f.select("p.zip");
    // The add has already written the index, so the file has to go before a folder can take its
    // name. The folder inside it keeps it from being replaced as an empty one.
    std::filesystem::remove(f.path("Date/add/add.ini"));
    std::filesystem::create_directories(f.path("Date/add/add.ini/blocked"));
    // Taken after the add and before the assignment, so the comparison at the end covers the
    // assignment alone.
    const int before = f.state.组合框载入边框.count();
    assignToCategory(f.state, gameOf(f.state), f.notice, assignTargets()[1]);
    ASSERT_EQ(f.notice.shown().size(), 1u);
    EXPECT_TRUE(f.notice.shown()[0].text.starts_with("添加失败：")) << f.notice.shown()[0].text;
    EXPECT_FALSE(std::filesystem::exists(f.path("Date/zrbk/p.zip")));
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"p.zip|未挂载||"}));
    EXPECT_EQ(f.state.组合框载入边框.count(), before);
}

TEST(Unassigning, BackToTheLibraryUntilTheNextStart) {
    LibraryFixture f;
    ASSERT_TRUE(f.add("p.zip"));
    f.select("p.zip");
    // The package is in the library but belongs to no category yet. This refusal is the first of
    // the two notices compared below.
    EXPECT_FALSE(unassignFromCategory(f.state, gameOf(f.state), f.notice));
    assignToCategory(f.state, gameOf(f.state), f.notice, assignTargets()[4]);
    EXPECT_TRUE(unassignFromCategory(f.state, gameOf(f.state), f.notice));
    EXPECT_EQ(f.notice.texts(), (std::vector<std::string>{"无效卸载，该美化不属于已添加美化项！", "卸载完成，重启软件后生效"}));
    EXPECT_EQ(f.notice.shown()[1].icon, NoticeIcon::None);
    EXPECT_EQ(f.notice.shown()[1].title, kDefaultNoticeTitle);
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"p.zip|未挂载||"}));
    EXPECT_EQ(f.read("挂载", "p.zip"), "0");
    EXPECT_EQ(f.read("in", "p.zip"), "");
    // The index frees the package at once, but the list item and the category's copy stay for this
    // session. That is what the notice about restarting tells the user.
    EXPECT_EQ(f.state.组合框技能边框.itemText(0), "p");
    // "PK-data" is the content the fixture packs when add is given none.
    EXPECT_EQ(readBytes(f.path("Date/jnbk/p.zip")), zipHolding("PK-data"));

    // A new state on the same game folder plays the restarted program: it knows only what the
    // index says. Built-in items are not loaded here, so a count of 0 means that "p" was not
    // brought back.
    WindowState restarted;
    restarted.gameFolderEdit.set(f.game.root().string());
    loadLibraryAssignments(restarted, gameOf(restarted));
    EXPECT_EQ(restarted.组合框技能边框.count(), 0);
}

TEST(Unassigning, AnIndexThatCannotBeWrittenKeepsTheRow) {
    LibraryFixture f;
    ASSERT_TRUE(f.add("p.zip"));
    f.select("p.zip");
    assignToCategory(f.state, gameOf(f.state), f.notice, assignTargets()[1]);
    // The index is blocked only after the assignment, which needs to write it.
    std::filesystem::remove(f.path("Date/add/add.ini"));
    std::filesystem::create_directories(f.path("Date/add/add.ini/blocked"));
    EXPECT_FALSE(unassignFromCategory(f.state, gameOf(f.state), f.notice));
    ASSERT_EQ(f.notice.shown().size(), 1u);
    EXPECT_TRUE(f.notice.shown()[0].text.starts_with("卸载失败：")) << f.notice.shown()[0].text;
    EXPECT_EQ(f.notice.shown()[0].icon, NoticeIcon::Error);
    // The row keeps its status and category because the entry could not be changed; a freed row
    // would contradict the index at the next start.
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"p.zip|已添加|载入边框|"}));
}

TEST(ItemPicture, StoredUnderTheJpgNameWithItsBytes) {
    LibraryFixture f;
    // The doubled ending is deliberate: both ".zip" parts must go, so that the picture is called
    // "界面.jpg" and not "界面.zip.jpg".
    ASSERT_TRUE(f.add("界面.zip.zip"));
    f.select("界面.zip.zip");
    addItemPicture(f.state, gameOf(f.state), f.services);  // no category: no dialog
    EXPECT_TRUE(f.files.filters.size() == 1);  // only the add's
    assignToCategory(f.state, gameOf(f.state), f.notice, assignTargets()[0]);
    // Now the dialog does open, but no answer is queued. The two texts compared further down show
    // that cancelling adds no notice.
    addItemPicture(f.state, gameOf(f.state), f.services);  // cancelled
    // One green pixel.
    const std::string png(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00"
        "\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x00\x03\x01\x01\x00"
        "\xc9\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
        69);
    // The bytes include zeros, so the string above is built with its length of 69.
    writeBytes(f.game.temp() / "pic.png", png);
    std::filesystem::remove_all(f.path("Date/back"));  // not there yet: the copy makes it
    f.files.answers.push_back((f.game.temp() / "pic.png").string());
    addItemPicture(f.state, gameOf(f.state), f.services);
    EXPECT_EQ(f.files.filters.back(), "BMP,JPG,PNG,GIF|*.bmp;*.jpg;*.png;*.gif");
    // The picture is copied as it is: PNG bytes under a .jpg name, with no conversion. The folder
    // removed as "back" comes back as "Back".
    EXPECT_EQ(readBytes(f.path("Date/Back/界面.jpg")), png);
    EXPECT_EQ(f.notice.texts(), (std::vector<std::string>{"目标无归属美化项！", "添加完成！"}));

    f.files.answers.push_back((f.game.temp() / "missing.gif").string());
    addItemPicture(f.state, gameOf(f.state), f.services);
    EXPECT_TRUE(f.notice.texts().back().starts_with("添加失败：")) << f.notice.texts().back();
    // A source that cannot be read must leave the earlier picture whole, so the old file may not
    // be emptied before the new one is at hand.
    EXPECT_EQ(readBytes(f.path("Date/Back/界面.jpg")), png);

    // A file that only looks like a picture is refused and replaces nothing.
    writeBytes(f.game.temp() / "fake.png", std::string("\x89PNG\r\n\x1a\n", 8) + "pixels");
    // The eight signature bytes are genuine and only the rest is wrong, so a check of the
    // signature alone would let this file through.
    f.files.answers.push_back((f.game.temp() / "fake.png").string());
    addItemPicture(f.state, gameOf(f.state), f.services);
    EXPECT_TRUE(f.notice.texts().back().starts_with("不是可用的 BMP、JPEG、PNG 或 GIF 图片：")) << f.notice.texts().back();
    EXPECT_EQ(f.notice.shown().back().icon, NoticeIcon::Error);
    EXPECT_EQ(readBytes(f.path("Date/Back/界面.jpg")), png);
}

}  // namespace
}  // namespace korvana
