/*
 * Ties controls to shared fields and checks both directions: a field changed by a worker thread
 * reaches the control, and typing, clicks or a row selection reach the field. A worker's change is
 * queued for the window thread, so the queue is pumped before a test looks at the control. The
 * FieldBinding keeps the link alive, and its end drops even a refresh that is already queued.
 */
#include <thread>

#include "toolkit/bindings.h"
#include "toolkit/combo_box.h"
#include "toolkit/edit.h"
#include "toolkit/label.h"
#include "toolkit/list_view.h"
#include "toolkit/small_controls.h"
#include "toolkit/text_control.h"
#include "toolkit/toolkit_fixture.h"

namespace korvana::test {
namespace {

class BindingsTest : public ToolkitTest {
protected:
    void SetUp() override {
        // The test framework calls just this override, so the base has to be set up from here,
        // before a window is opened.
        ToolkitTest::SetUp();
        id = openWindow(window, 0, 800, 500);
    }
    // Changes a field from another thread, then lets the window thread catch up.
    void fromWorker(const std::function<void()>& change) {
        // The join makes sure the change is queued before the pump looks for it.
        std::thread(change).join();
        pump();
    }
    Ex_Window window;
    WindowId id = 0;
};

TEST_F(BindingsTest, EditShowsTheFieldAndWritesTypingBack) {
    TextField folder{"C:\\游戏"};
    Ex_Edit edit;
    edit.Create(window, 10, 10, 420, 28);
    FieldBinding binding = bindEdit(edit, folder);
    EXPECT_EQ(edit.Text(), "C:\\游戏");
    fromWorker([&] { folder.set("D:\\英雄联盟"); });
    EXPECT_EQ(edit.Text(), "D:\\英雄联盟");
    window.SetFocus(&edit, true);
    // Typing goes in at the caret, so position 0 puts the X in front of "D:".
    edit.SetSelection(0, 0);
    host->typeText(id, "X");
    pump();
    EXPECT_EQ(folder.get(), "XD:\\英雄联盟");
}

TEST_F(BindingsTest, CheckBoxAndFlag) {
    Flag autoUpdate{true};
    Ex_CheckBox box;
    box.Create(window, 10, 10, 130, 24, {.caption = "是否自动检测更新"});
    FieldBinding binding = bindCheckBox(box, autoUpdate);
    EXPECT_TRUE(box.CheckState());
    host->click(id, 20, 20);
    pump();
    EXPECT_FALSE(autoUpdate.ticked());
    fromWorker([&] { autoUpdate.setTicked(true); });
    EXPECT_TRUE(box.CheckState());
}

TEST_F(BindingsTest, ProgressLabelAndCommandFollowTheirFields) {
    ProgressValue download{0, 1000000};
    TextField version{"1.4.5修复"};
    VisibleCommand manual{"手动下载"};
    Ex_ProgressBar bar;
    bar.Create(window, 10, 10, 18, 336, {.vertical = true});
    Ex_Label label;
    label.Create(window, 40, 10, 100, 20);
    Ex_Button button;
    button.Create(window, 40, 40, 100, 30);
    // Declared after the controls, so the bindings are destroyed before them.
    FieldBinding b1 = bindProgress(bar, download), b2 = bindLabel(label, version), b3 = bindCommand(button, manual);
    // Neither field has been shown yet, and the bindings carry that over to their controls from
    // the start.
    EXPECT_FALSE(bar.visible());
    EXPECT_EQ(label.Caption(), "1.4.5修复");
    EXPECT_EQ(button.Caption(), "手动下载");
    EXPECT_FALSE(button.visible());
    fromWorker([&] {
        download.show();
        download.setValue(500000);
        version.set("2.0");
        manual.show();
    });
    EXPECT_TRUE(bar.visible());
    EXPECT_EQ(bar.Position(), 500000);
    EXPECT_EQ(bar.Maximum(), 1000000);
    EXPECT_EQ(label.Caption(), "2.0");
    EXPECT_TRUE(button.visible());
}

TEST_F(BindingsTest, ComboAndOptionList) {
    OptionList regions{{"艾欧尼亚", "祖安"}};
    Ex_ComboBox combo;
    combo.Create(window, 10, 10, 150, 24, {.text = "双击打开大区列表"});
    FieldBinding binding = bindCombo(combo, regions);
    EXPECT_EQ(combo.ItemCount(), 2);
    EXPECT_EQ(combo.Text(), "双击打开大区列表");
    fromWorker([&] { regions.setCurrentIndex(1); });
    EXPECT_EQ(combo.Text(), "祖安");
    // Set before DropDown, which returns once the list has closed, so the keys must come from
    // inside its loop. Up moves from item 1 to item 0 and Return takes it. With done set, the next
    // call reports that there is no more work.
    host->onIdle = [this, &combo, done = false]() mutable {
        if (done) return false;
        done = true;
        host->key(combo.dropDownWindow(), VK_UP);
        host->key(combo.dropDownWindow(), VK_RETURN);
        return true;
    };
    combo.DropDown();
    EXPECT_EQ(regions.currentIndex(), 0);
}

TEST_F(BindingsTest, ListViewShowsTheRowsAndReportsTheSelection) {
    ListRows library{{{"挂载项名称", 150}, {"", 0}, {"挂载状态", 70}}};
    Ex_ListView list;
    list.Create(window, 184, 80, 576, 336, {.headerFlags = 1});
    FieldBinding binding = bindList(list, library);
    EXPECT_EQ(list.ColumnCount(), 3);
    EXPECT_EQ(list.ColumnWidth(2), 0);
    fromWorker([&] {
        int row = library.appendRow("炫彩界面");
        // Columns count from 1, so the state is column 3 and the one of width 0 is column 2.
        library.setCell(row, 3, "已挂载");
        library.appendRow("冰霜守卫");
    });
    EXPECT_EQ(list.RowCount(), 2);
    EXPECT_EQ(list.GetItemText(1, 3), "已挂载");
    RectF r = list.rowRect(2);
    host->click(id, static_cast<int>(r.x) + 10, static_cast<int>(r.y + r.h / 2));
    pump();
    EXPECT_EQ(library.selectedRow(), 2);
    // Row 1 goes while row 2 is selected, so the selection has to become 1 to stay on the same
    // text.
    fromWorker([&] { library.deleteRow(1); });
    EXPECT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.GetItemText(1), "冰霜守卫");
    EXPECT_EQ(list.Selection(), 1);  // the selection followed its row
}

TEST_F(BindingsTest, NoRefreshAfterTheBindingIsGone) {
    TextField text{"一"};
    Ex_Label label;
    label.Create(window, 10, 10, 100, 20);
    {
        FieldBinding binding = bindLabel(label, text);
        // Joined but not pumped, so the refresh is still waiting when the binding goes out of
        // scope.
        std::thread([&] { text.set("二"); }).join();  // queued for the window thread
    }
    pump();
    EXPECT_EQ(label.Caption(), "一");
    text.set("三");
    pump();
    EXPECT_EQ(label.Caption(), "一");
}

}  // namespace
}  // namespace korvana::test
