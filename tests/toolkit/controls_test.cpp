/*
 * Drives list views, edits, check boxes, progress bars and combo boxes through a host object that
 * injects input messages, keeps its own clock and lets pixels be read back. The fixtures build a
 * window with one control; a test then injects mouse, key or input method messages, calls pump()
 * so that they are handled, and reads the control's state. Rows and columns of a list count from 1
 * and 0 stands for no row, while combo box items count from 0 and -1 stands for none. Text offsets
 * are bytes of UTF-8. Menus and drop-downs run a loop of their own, so the tests act on them from
 * the host's onIdle hook.
 */
#include "toolkit/combo_box.h"
#include "toolkit/edit.h"
#include "toolkit/list_view.h"
#include "toolkit/small_controls.h"
#include "toolkit/text_control.h"
#include "toolkit/toolkit_fixture.h"

namespace korvana::test {
namespace {

// A list of three rows and three columns whose middle column has width 0. The hidden cells hold
// text of their own, so a test can tell a column that is skipped on screen from one that is
// missing.
class ListViewTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        id = openWindow(window, 0, 800, 500);
        // The list covers x 184 to 760 and y 80 to 416 of the window; the tests rely on this when
        // they pick points inside or outside it.
        list.Create(window, 184, 80, 576, 336, {.style = 0, .headerFlags = 1});
        list.InsertColumn(0, "挂载项名称", 150);
        list.InsertColumn(0, "", 0);
        list.InsertColumn(0, "挂载状态", 70);
        for (const char* name : {"甲", "乙", "丙"}) {
            // InsertRow fills the first cell and returns the new row's number, which the calls for
            // the other cells need.
            int row = list.InsertRow(std::nullopt, name);
            list.SetItemText(row, 2, std::string("隐藏") + name);
            list.SetItemText(row, 3, "未挂载");
        }
        pump();
    }
    // the middle of row r's first cell, in window coordinates
    std::pair<int, int> cellCentre(int row) {
        // 20 pixels in is well inside the first column, which is 150 wide.
        RectF r = list.rowRect(row);
        return {static_cast<int>(r.x) + 20, static_cast<int>(r.y + r.h / 2)};
    }
    // Declared before the list, so the list is destroyed first, while its window still exists.
    Ex_Window window;
    WindowId id = 0;
    Ex_ListView list;
};

TEST_F(ListViewTest, RowsAndCellsAndInvalidRows) {
    EXPECT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.GetItemText(2), "乙");
    EXPECT_EQ(list.GetItemText(2, 3), "未挂载");
    // Reading a row or a column that does not exist gives an empty string, not a failure.
    EXPECT_EQ(list.GetItemText(9), "");
    EXPECT_EQ(list.GetItemText(1, 7), "");
    list.SetItemText(9, 1, "无效");  // does nothing
    EXPECT_EQ(list.FindText("丙"), 3);
    // Deleting a row moves the later ones up by one: 乙 was row 2 and is now row 1.
    list.DeleteRow(1);
    EXPECT_EQ(list.GetItemText(1), "乙");
    // This becomes column 4, since position 0 has appended each column so far.
    list.InsertColumn(0, "备注时间", 150);
    EXPECT_EQ(list.GetItemText(1, 4), "");  // the new column gave every row an empty cell
    list.DeleteAll();
    EXPECT_EQ(list.RowCount(), 0);
}

// A press with either button selects the row and raises the pressed hook, but the click hook
// answers the left button only and the right-click hook the right one only. So pressed ends as 2,
// 3 while the other two hold one row each.
TEST_F(ListViewTest, PressSelectsAndClickHookGetsTheRow) {
    EXPECT_EQ(list.Selection(), 0);
    std::vector<int> pressed, clicked, rightClicked;
    list.OnRowPressed([&](Ex_ListView&, int row) { pressed.push_back(row); });
    list.OnRowClick([&](Ex_ListView&, int row) { clicked.push_back(row); });
    list.OnRowRightClick([&](Ex_ListView&, int row) { rightClicked.push_back(row); });
    int rightDowns = 0;
    // HookEvent sees the raw message beside the row hooks; the count of 1 shows that handling the
    // right press for the selection does not keep it from this hook.
    list.HookEvent(WM_RBUTTONDOWN, [&](Ex_Control&, unsigned, WParam, LParam) { ++rightDowns; });
    auto [x, y] = cellCentre(2);
    host->click(id, x, y);
    pump();
    EXPECT_EQ(list.Selection(), 2);
    auto [x3, y3] = cellCentre(3);
    // The right button is sent as a separate down and up, because the press selects and the
    // release completes the click.
    host->inject(id, WM_RBUTTONDOWN, MK_RBUTTON, packPoint(x3, y3));
    host->inject(id, WM_RBUTTONUP, 0, packPoint(x3, y3));
    pump();
    EXPECT_EQ(list.Selection(), 3);
    EXPECT_EQ(pressed, (std::vector<int>{2, 3}));
    EXPECT_EQ(clicked, (std::vector<int>{2}));
    EXPECT_EQ(rightClicked, (std::vector<int>{3}));
    EXPECT_EQ(rightDowns, 1);
    // With its row gone the selection falls back to 0 and does not keep the stale number 3.
    list.DeleteAll();
    EXPECT_EQ(list.Selection(), 0);
}

TEST_F(ListViewTest, WidthZeroColumnTakesNoSpaceButKeepsText) {
    // the third column starts right after the first one: hovering there shows its text
    RectF r = list.rowRect(1);
    // Column 1 ends 150 pixels in and column 2 adds nothing, so 160 pixels in is 10 pixels inside
    // column 3.
    host->mouseMove(id, static_cast<int>(r.x) + 150 + 10, static_cast<int>(r.y + r.h / 2));
    pump();
    EXPECT_EQ(list.tooltipText(), "未挂载");
    EXPECT_EQ(list.GetItemText(1, 2), "隐藏甲");
    EXPECT_EQ(list.ColumnWidth(2), 0);
}

TEST_F(ListViewTest, HoverMarksTheRowAndLeaveClearsIt) {
    auto [x, y] = cellCentre(1);
    host->mouseMove(id, x, y);
    pump();
    EXPECT_EQ(list.hotRow(), 1);
    EXPECT_EQ(list.tooltipText(), "甲");
    // (5, 5) is in the window but outside the list, so the list has to notice that the pointer
    // left it.
    host->mouseMove(id, 5, 5);
    pump();
    EXPECT_EQ(list.hotRow(), 0);
}

TEST_F(ListViewTest, WheelScrollsTheListUnderThePointerWithoutAClick) {
    // With the three rows of the fixture this makes 43, enough to scroll down by six rows without
    // meeting the end.
    for (int i = 0; i < 40; ++i) list.InsertRow(std::nullopt, "行" + std::to_string(i));
    Ex_Edit elsewhere;
    elsewhere.Create(window, 10, 10, 100, 24);
    // The wheel must go by the pointer's place and not by the focus, so the focus is put on
    // another control first.
    window.SetFocus(&elsewhere, true);  // the keyboard is somewhere else
    pump();
    const float before = list.rowRect(1).y;
    const auto wheel = [&](int x, int y) {
        // The wheel distance travels in the high word. The cast to 16 bits turns -120 into 0xFF88
        // before the shift, so the sign does not spill into higher bits, and the low word with the
        // key flags stays 0.
        host->inject(id, WM_MOUSEWHEEL, static_cast<WParam>(static_cast<std::uint16_t>(-120)) << 16, packPoint(x, y));
        pump();
    };
    wheel(300, 200);
    // One notch down moves the rows up by three row heights.
    EXPECT_FLOAT_EQ(list.rowRect(1).y, before - 3.0f * static_cast<float>(list.rowHeight()));
    // Over the list's own scroll bar the list scrolls too.
    wheel(static_cast<int>(list.rect().x + list.rect().w) - 3, 200);
    // The second notch adds to the first, 3 + 3 rows; a scroll bar that swallowed the wheel would
    // leave the rows at 3.
    EXPECT_FLOAT_EQ(list.rowRect(1).y, before - 6.0f * static_cast<float>(list.rowHeight()));
}

// Works without the fixture, so it makes its own host, registers it as the current one and
// unregisters it at the end, before the host is destroyed.
TEST(ListViewMultiSelect, CtrlTogglesAndShiftSelectsARange) {
    auto host = createMemoryHost();
    setCurrentHost(host.get());
    WindowSetup setup;
    setup.rect = {0, 0, 300, 300};
    WindowId id = host->createWindow(setup);
    {
        // The inner scope ends the list and the window object while the host and the native window
        // still exist; only then is the window destroyed.
        Ex_Window window;
        window.Attach(id, {.flags = 0});
        Ex_ListView list;
        list.Create(window, 10, 10, 280, 280, {.singleSelect = false});
        list.InsertColumn(0, "名称", 200);
        for (int i = 0; i < 6; ++i) list.InsertRow(std::nullopt, "行" + std::to_string(i));
        host->processPending();
        // The modifier goes in the message's key flags, since the list is asked to read Ctrl and
        // Shift from the press itself. The point is 5 pixels right and 3 down from the row's
        // corner.
        auto press = [&](int row, WParam keys) {
            RectF r = list.rowRect(row);
            host->inject(id, WM_LBUTTONDOWN, MK_LBUTTON | keys, packPoint(static_cast<int>(r.x) + 5, static_cast<int>(r.y) + 3));
            host->inject(id, WM_LBUTTONUP, keys, packPoint(static_cast<int>(r.x) + 5, static_cast<int>(r.y) + 3));
            host->processPending();
        };
        press(2, 0);
        // Shift selects from the row pressed before, 2, to this one, 5, both included.
        press(5, MK_SHIFT);
        EXPECT_EQ(list.MultiSelection(), (std::set<int>{2, 3, 4, 5}));
        // Ctrl flips row 3 alone and leaves the rest of the range selected.
        press(3, MK_CONTROL);
        EXPECT_EQ(list.MultiSelection(), (std::set<int>{2, 4, 5}));
        // A press without a modifier drops the whole set and starts again with its own row.
        press(1, 0);
        EXPECT_EQ(list.MultiSelection(), (std::set<int>{1}));
        EXPECT_EQ(list.Selection(), 1);
    }
    host->destroyWindow(id);
    setCurrentHost(nullptr);
}

// Follows one list through a run of filters. Filtering changes which rows are shown and where, but
// not their numbers, so 丙 stays row 3 even when it is drawn on the first line.
TEST_F(ListViewTest, TypingFiltersTheRowsWhichKeepTheirNumbers) {
    auto [x2, y2] = cellCentre(2);
    // Where row 1 is drawn before filtering; later checks compare other rows with this place.
    const auto firstLine = cellCentre(1);
    host->click(id, x2, y2);  // focus and select 乙
    pump();
    host->typeText(id, "a");  // without a matcher typing is no filter
    pump();
    EXPECT_EQ(list.FilterText(), "");

    std::vector<int> selections;
    int filterChanges = 0;
    // The hooks are set after the click on row 2 and the ignored typing, so the two records start
    // empty and hold only what the filter and later clicks cause.
    list.OnSelectionChange([&](Ex_ListView&, int row) { selections.push_back(row); });
    list.OnFilterChange([&](Ex_ListView&) { ++filterChanges; });
    // A row stays when the matcher accepts a cell of it. Here a cell matches if it contains the
    // typed text anywhere.
    list.FilterByTyping([](const std::string& cell, const std::string& text) { return cell.find(text) != std::string::npos; });
    const auto type = [&](const std::string& text) {
        // Characters outside ASCII come as input method text, delivered in one message with the
        // whole string.
        host->inject(id, WM_IME_COMPOSITION, 0, 0, text);
        pump();
    };
    type("丙");
    EXPECT_EQ(list.FilterText(), "丙");
    EXPECT_EQ(list.ShownRowCount(), 1);
    EXPECT_FALSE(list.IsRowShown(1));
    EXPECT_TRUE(list.IsRowShown(3));
    EXPECT_EQ(cellCentre(3), firstLine);  // the row shown comes first
    EXPECT_EQ(list.Selection(), 0);       // 乙 went out of sight
    // Losing the selection to the filter is reported like any other change, with row 0.
    EXPECT_EQ(selections, (std::vector<int>{0}));

    // The same point that row 1 filled before now has to hit row 3: the hit test must turn a line
    // on screen back into a row number.
    host->click(id, firstLine.first, firstLine.second);
    pump();
    EXPECT_EQ(list.Selection(), 3);
    EXPECT_EQ(selections, (std::vector<int>{0, 3}));

    // Escape drops the whole filter at once, whereas Backspace below takes off one character.
    host->key(id, VK_ESCAPE);
    pump();
    EXPECT_EQ(list.FilterText(), "");
    EXPECT_EQ(list.ShownRowCount(), 3);
    EXPECT_EQ(list.Selection(), 3);  // still in sight

    // No cell contains both characters in a row, so no row is left.
    type("丙甲");  // nothing holds it: the selection goes with its row
    EXPECT_EQ(list.ShownRowCount(), 0);
    EXPECT_EQ(list.Selection(), 0);
    host->key(id, VK_BACK);  // takes back the whole character, not one of its bytes
    pump();
    EXPECT_EQ(list.FilterText(), "丙");
    // Row 3 is shown again but not selected again: a selection lost to the filter stays lost, as
    // the final list of selections confirms.
    EXPECT_EQ(list.ShownRowCount(), 1);
    host->key(id, VK_ESCAPE);
    pump();
    EXPECT_EQ(list.FilterText(), "");
    // The five changes are 丙, Escape, 丙甲, Backspace and Escape.
    EXPECT_EQ(filterChanges, 5);
    EXPECT_EQ(selections, (std::vector<int>{0, 3, 0}));

    // Rows that come later meet the filter too.
    type("丁");
    EXPECT_EQ(list.ShownRowCount(), 0);
    // The new row is matched as it arrives. It is row 4 by number, yet takes the first line
    // because the filter hides the other three.
    list.InsertRow(std::nullopt, "丁");
    pump();
    EXPECT_TRUE(list.IsRowShown(4));
    EXPECT_EQ(cellCentre(4), firstLine);
}

// Changes made while the list is hidden must not be dropped; the row inserted here is number 4.
TEST_F(ListViewTest, HiddenListStillTakesRows) {
    list.Visible(false);
    int row = list.InsertRow(std::nullopt, "丁");
    list.SetItemText(row, 3, "已挂载");
    pump();
    EXPECT_EQ(list.GetItemText(4, 3), "已挂载");
}

class TileListTest : public ToolkitTest {
protected:
    // a tile list of `count` rows with a visible, a width-0 and another visible column
    void make(std::optional<int> tileLayout, int count) {
        id = openWindow(window);
        fill(window, list, tileLayout, count);
    }
    // Takes the window and the list as arguments so that one test can build several lists, and
    // does not touch the fixture's own pair.
    void fill(Ex_Window& on, Ex_ListView& tiles, std::optional<int> tileLayout, int count) {
        tiles.Create(on, 10, 10, 300, 200, {.style = 1, .tileLayout = tileLayout});
        tiles.InsertColumn(0, "名称", 100);
        tiles.InsertColumn(0, "", 0);
        tiles.InsertColumn(0, "备注", 80);
        for (int i = 1; i <= count; ++i) {
            int row = tiles.InsertRow(std::nullopt, "行" + std::to_string(i));
            tiles.SetItemText(row, 2, "隐藏");
            tiles.SetItemText(row, 3, "备注" + std::to_string(i));
        }
        pump();
    }
    // a point inside the given text line of row r's tile
    std::pair<int, int> inTile(int row, int line) {
        RectF r = list.rowRect(row);
        return {static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y) + line * list.rowHeight() + list.rowHeight() / 2};
    }
    Ex_Window window;
    WindowId id = 0;
    Ex_ListView list;
};

TEST_F(TileListTest, TilesFillEachLineByTheLayout) {
    // The layout value gives the number of tiles side by side: 3 means three, 0 means one, and no
    // value means two.
    for (auto [layout, perLine] : {std::pair<std::optional<int>, int>{std::nullopt, 2}, {3, 3}, {0, 1}}) {
        SCOPED_TRACE(perLine);
        Ex_Window on;
        openWindow(on);
        Ex_ListView tiles;
        // Seven tiles are enough for a second line in all three layouts; the widest needs tile 4
        // to begin it.
        fill(on, tiles, layout, 7);
        RectF first = tiles.rowRect(1), last = tiles.rowRect(perLine), next = tiles.rowRect(perLine + 1);
        EXPECT_FLOAT_EQ(last.y, first.y);
        // Tiles stand side by side without a gap: with three to a line the third starts two tile
        // widths after the first.
        EXPECT_FLOAT_EQ(last.x, first.x + static_cast<float>(perLine - 1) * first.w);
        EXPECT_FLOAT_EQ(next.x, first.x);
        EXPECT_FLOAT_EQ(next.y, first.y + first.h);
        // a tile stacks the two visible cells; the width-0 column takes no line
        EXPECT_FLOAT_EQ(first.h, 2.0f * static_cast<float>(tiles.rowHeight()));
        // The tiles of a line have to fit in the list's 300 pixels less 4, or the last one would
        // be cut off.
        EXPECT_LE(static_cast<float>(perLine) * first.w, 300.0f - 4.0f);
    }
}

TEST_F(TileListTest, HitTestingFindsTheTileAndTheCellLine) {
    make(std::nullopt, 5);
    // With two tiles to a line, tile 4 is the right one of the second line, so both the column and
    // the line of tiles have to be worked out correctly.
    auto [x, y] = inTile(4, 1);
    host->mouseMove(id, x, y);
    pump();
    EXPECT_EQ(list.hotRow(), 4);
    EXPECT_EQ(list.tooltipText(), "备注4");
    std::tie(x, y) = inTile(3, 0);
    host->mouseMove(id, x, y);
    pump();
    EXPECT_EQ(list.tooltipText(), "行3");
    host->click(id, x, y);
    pump();
    EXPECT_EQ(list.Selection(), 3);
    // the empty place after the last tile is no row
    std::tie(x, y) = inTile(6, 0);
    // Five tiles at two to a line leave the right half of the third line empty. A click there
    // keeps the old selection and ends the hover.
    host->click(id, x, y);
    pump();
    EXPECT_EQ(list.Selection(), 3);
    EXPECT_EQ(list.hotRow(), 0);
}

TEST_F(TileListTest, SelectedTileIsFilledAndOthersAreNot) {
    make(std::nullopt, 4);
    list.Selection(2);
    pump();
    RectF selectedTile = list.rowRect(2), plainTile = list.rowRect(1);
    auto alphaAt = [&](const RectF& r) {
        // The control's bitmap starts at its own corner, so the list's position (10, 10) is taken
        // off. Three pixels in from the lower right corner keeps clear of the text, and the shift
        // leaves the alpha byte.
        return list.bitmap().pixel(static_cast<int>(r.x - 10 + r.w - 3), static_cast<int>(r.y - 10 + r.h - 3)) >> 24;
    };
    EXPECT_GT(alphaAt(selectedTile), alphaAt(plainTile));
}

// Forty tiles at two to a line make 20 lines, far more than the 200 pixels hold.
TEST_F(TileListTest, WheelScrollsOneLineOfTilesAndEnsureVisibleReachesTheEnd) {
    make(std::nullopt, 40);
    float before = list.rowRect(1).y, line = list.rowRect(1).h;
    window.SetFocus(&list, true);
    host->inject(id, WM_MOUSEWHEEL, static_cast<WParam>(static_cast<std::uint16_t>(-120)) << 16, packPoint(100, 100));
    pump();
    // One notch moves a full line of tiles, two text lines high here, unlike the three rows of the
    // plain style.
    EXPECT_FLOAT_EQ(list.rowRect(1).y, before - line);
    // Selecting a row from code also scrolls it into view.
    list.Selection(40);
    pump();
    RectF last = list.rowRect(40);
    // The list spans y 10 to 210, so the tile has to end at 208 or above and, by the next check,
    // start at 10 or below.
    EXPECT_LE(last.y + last.h, 10.0f + 200.0f - 2.0f);
    EXPECT_GE(last.y, 10.0f);
    // The hit test has to count the scroll offset in, or this point would give one of the first
    // tiles.
    auto [x, y] = inTile(40, 0);
    host->mouseMove(id, x, y);
    pump();
    EXPECT_EQ(list.hotRow(), 40);
}

// A single-line edit that already has the focus, so that key messages sent to the window reach it.
class EditTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        id = openWindow(window);
        edit.Create(window, 10, 10, 300, 28);
        window.SetFocus(&edit, true);
    }
    Ex_Window window;
    WindowId id = 0;
    Ex_Edit edit;
};

// Character codes 28 to 126 are taken as text; the two just outside, 27 and 127, must leave no
// trace.
TEST_F(EditTest, TypingAcceptsOnlyPrintableCharacters) {
    host->typeText(id, "ab c");
    host->inject(id, WM_CHAR, 27, 1);   // below 28
    host->inject(id, WM_CHAR, 127, 1);  // above 126
    pump();
    EXPECT_EQ(edit.Text(), "ab c");
    host->key(id, VK_BACK);
    pump();
    EXPECT_EQ(edit.Text(), "ab ");
}

TEST_F(EditTest, InputMethodTextIsInserted) {
    host->typeText(id, "C:");
    host->inject(id, WM_IME_COMPOSITION, 0, 0, "英雄联盟");
    pump();
    EXPECT_EQ(edit.Text(), "C:英雄联盟");
    // Left steps over 盟, so Backspace takes 联, the character before the caret. Each is three bytes
    // long, and a step of one byte would split it.
    host->key(id, VK_LEFT);
    host->key(id, VK_BACK);  // deletes one whole character
    pump();
    EXPECT_EQ(edit.Text(), "C:英雄盟");
}

TEST_F(EditTest, SelectionByKeysAndClipboard) {
    edit.Text(std::string("hello world"), true);
    // The host holds the modifiers until they are set again, so they apply to all the keys that
    // follow.
    host->setModifiers(MK_SHIFT);
    for (int i = 0; i < 5; ++i) host->key(id, VK_LEFT);
    pump();
    EXPECT_EQ(edit.SelectedText(), "world");
    host->setModifiers(MK_CONTROL);
    host->key(id, 'C');
    pump();
    EXPECT_EQ(host->clipboardText(), "world");
    host->key(id, 'X');
    pump();
    EXPECT_EQ(edit.Text(), "hello ");
    // The cut left the caret at the end of "hello " and the word on the clipboard, so two pastes
    // give "world" twice.
    host->key(id, 'V');
    host->key(id, 'V');
    pump();
    EXPECT_EQ(edit.Text(), "hello worldworld");
    host->key(id, 'A');
    pump();
    // Ctrl is let go before typing, so that x arrives as plain text and replaces everything that
    // Ctrl+A selected.
    host->setModifiers(0);
    host->typeText(id, "x");
    pump();
    EXPECT_EQ(edit.Text(), "x");
}

TEST_F(EditTest, CtrlArrowsMoveByWordsAndShiftExtends) {
    // One key press: the caret starts at byte `from`, and afterwards the selection runs between
    // `anchor` and `caret`. Without Shift the two are equal, which means nothing is selected.
    struct Case {
        const char* text;
        int from;
        unsigned key;
        WParam keys;
        int caret;
        int anchor;
    };
    const Case cases[] = {
        {"hello  world", 0, VK_RIGHT, MK_CONTROL, 7, 7},              // over the word and the spaces
        {"hello  world", 7, VK_RIGHT, MK_CONTROL, 12, 12},            // the last word ends the text
        {"hello  world", 12, VK_LEFT, MK_CONTROL, 7, 7},
        {"hello  world", 7, VK_LEFT, MK_CONTROL, 0, 0},               // over the spaces, then the word
        {"hello  world", 3, VK_LEFT, MK_CONTROL, 0, 0},               // from inside a word to its start
        {"hello  world", 0, VK_RIGHT, MK_CONTROL | MK_SHIFT, 7, 0},   // Shift extends from the anchor
        {"a.b", 0, VK_RIGHT, MK_CONTROL, 1, 1},                       // punctuation is its own word
        {"艾欧尼亚 zu", 0, VK_RIGHT, MK_CONTROL, 13, 13},             // a Chinese run (12 bytes) is one word
        {"艾欧尼亚-2", 14, VK_LEFT, MK_CONTROL | MK_SHIFT, 13, 14},
        {"艾欧尼亚-2", 13, VK_LEFT, MK_CONTROL, 12, 12},
        {"艾欧尼亚-2", 12, VK_LEFT, MK_CONTROL, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
        edit.Text(std::string(c.text));
        // An empty selection places the caret and its anchor at the same byte, so nothing carries
        // over from the case before.
        edit.SetSelection(c.from, c.from);
        host->setModifiers(c.keys);
        host->key(id, c.key);
        pump();
        EXPECT_EQ(edit.caret(), c.caret);
        // Selection() gives the lower end first whichever way the selection grew: caret 13 with
        // anchor 14 gives (13, 14), and caret 7 with anchor 0 gives (0, 7).
        EXPECT_EQ(edit.Selection(), std::make_pair(std::min(c.anchor, c.caret), std::max(c.anchor, c.caret)));
    }
}

// A password must not reveal where its words are. From byte 3 an ordinary field would stop at 4,
// after the space; here the caret goes straight to 7, the end, and then to 0.
TEST_F(EditTest, CtrlArrowsInAPasswordGoToTheEnds) {
    edit.InputMode(InputPassword);
    edit.Text(std::string("abc def"));
    edit.SetSelection(3, 3);
    host->setModifiers(MK_CONTROL);
    host->key(id, VK_RIGHT);
    pump();
    EXPECT_EQ(edit.caret(), 7);
    host->key(id, VK_LEFT);
    pump();
    EXPECT_EQ(edit.caret(), 0);
}

// A multi-line edit whose first line is wider than the box. The scroll bar choice decides the
// layout: with a horizontal bar the line runs on, without one it wraps.
class MultiLineEditTest : public ToolkitTest {
protected:
    // No value asks for both bars, 1 for the horizontal one alone and 2 for the vertical one
    // alone.
    void make(std::optional<int> scrollBars) {
        id = openWindow(window);
        box.Create(window, 10, 10, 222, 96, {.multiLine = true, .scrollBars = scrollBars});
        window.SetFocus(&box, true);
        box.Text(longLine + "\n第二行");
        pump();
    }
    // a click just inside the text area's left edge, on the first line
    int caretAfterClickAtLeft() {
        // The caret after this click tells which byte is drawn at the left edge: 0 or so means
        // unscrolled, a larger number means the text has moved left. The click itself moves the
        // caret.
        host->click(id, 10 + 5, 10 + 2 + DefaultFont().height() / 2);
        pump();
        return box.caret();
    }
    const std::string longLine = "the first line runs on well past the right edge of the box";
    Ex_Window window;
    WindowId id = 0;
    Ex_Edit box;
};

TEST_F(MultiLineEditTest, WithAHorizontalBarLinesRunOnAndScrollSideways) {
    make(std::nullopt);  // both bars
    // Two lines, split only at the line break in the text, show that the long one did not wrap.
    ASSERT_EQ(box.buffer().Lines().size(), 2u);
    EXPECT_TRUE(box.horizontalBar().visible());
    // The vertical bar exists here but stays hidden, because two lines fit the height.
    EXPECT_FALSE(box.verticalBar().visible());
    EXPECT_EQ(box.horizontalBar().Position(), 0);
    // End moves the caret out of sight, and the box has to scroll after it.
    host->key(id, VK_END);
    pump();
    EXPECT_EQ(box.caret(), static_cast<int>(longLine.size()));
    EXPECT_GT(box.horizontalBar().Position(), 0);
    // the text moved left: the left edge now shows a later part of the line
    EXPECT_GT(caretAfterClickAtLeft(), 5);
    host->key(id, VK_HOME);
    pump();
    EXPECT_EQ(box.horizontalBar().Position(), 0);
    EXPECT_EQ(caretAfterClickAtLeft(), 0);
}

TEST_F(MultiLineEditTest, MovingTheHorizontalBarScrollsTheText) {
    make(1);
    ASSERT_TRUE(box.horizontalBar().visible());
    // A bar that was not asked for is never set up, which is different from one that is set up and
    // hidden.
    EXPECT_FALSE(box.verticalBar().initialized());
    RectF bar = box.horizontalBar().rect();
    // Drags from 15 pixels inside the bar to its last pixel. The moves keep MK_LBUTTON set, as in
    // a real drag, and the release clears it.
    host->inject(id, WM_LBUTTONDOWN, MK_LBUTTON, packPoint(static_cast<int>(bar.x + 15), static_cast<int>(bar.y + 5)));
    host->inject(id, WM_MOUSEMOVE, MK_LBUTTON, packPoint(static_cast<int>(bar.x + bar.w - 1), static_cast<int>(bar.y + 5)));
    host->inject(id, WM_LBUTTONUP, 0, packPoint(static_cast<int>(bar.x + bar.w - 1), static_cast<int>(bar.y + 5)));
    pump();
    EXPECT_GT(box.horizontalBar().Position(), 0);
    EXPECT_GT(caretAfterClickAtLeft(), 5);
}

TEST_F(MultiLineEditTest, WithoutAHorizontalBarLinesWrap) {
    make(2);
    EXPECT_FALSE(box.horizontalBar().initialized());
    // More than the two lines of the text itself means that the first one was wrapped.
    EXPECT_GT(box.buffer().Lines().size(), 2u);
    host->key(id, VK_END);
    pump();
    EXPECT_EQ(caretAfterClickAtLeft(), 0);  // nothing scrolled sideways
}

TEST_F(EditTest, SelectionByMouseDrag) {
    edit.Text(std::string("abcdef"));
    host->inject(id, WM_LBUTTONDOWN, MK_LBUTTON, packPoint(14, 24));
    // The drag starts 4 pixels inside the edit and ends far beyond the text, so its end has to
    // settle on the last character.
    host->inject(id, WM_MOUSEMOVE, MK_LBUTTON, packPoint(300, 24));
    host->inject(id, WM_LBUTTONUP, 0, packPoint(300, 24));
    pump();
    EXPECT_EQ(edit.SelectedText(), "abcdef");
}

// Typed keys and input method text take different ways into the edit, so a mode has to filter
// both. Digits mode drops the letter, the point and 中 and keeps 123; decimal mode keeps the point
// as well; a password takes keys but no input method text.
TEST_F(EditTest, InputModes) {
    struct Case {
        int mode;
        std::string typed, ime, expected;
    };
    const Case cases[] = {{InputReadOnly, "12a", "中", ""},
                          {InputDigits, "1a2.3", "中", "123"},
                          {InputDecimal, "1a2.3", "", "12.3"},
                          {InputPassword, "pw", "中", "pw"}};
    for (const Case& c : cases) {
        // The field is shared by all the cases, so what the last one typed is cleared first.
        edit.Text(std::string());
        edit.InputMode(c.mode);
        host->typeText(id, c.typed);
        if (!c.ime.empty()) host->inject(id, WM_IME_COMPOSITION, 0, 0, c.ime);
        pump();
        EXPECT_EQ(edit.Text(), c.expected) << c.mode;
    }
}

TEST_F(EditTest, PasswordFieldTurnsTheInputMethodOffWhileFocused) {
    Ex_Edit password;
    password.Create(window, 10, 50, 100, 28, {.inputMode = InputPassword});
    // The input method switch belongs to the window, not to a control, so it has to follow the
    // focus: on for the plain edit, off for the password and on again afterwards.
    EXPECT_TRUE(host->textInput(id));
    window.SetFocus(&password, true);
    EXPECT_FALSE(host->textInput(id));
    window.SetFocus(&edit, true);
    EXPECT_TRUE(host->textInput(id));
}

TEST_F(EditTest, CaretBlinksWhileFocused) {
    EXPECT_TRUE(edit.caretShown());
    // The host's clock is moved by hand, so a half period of 500 ms passes without waiting.
    host->advance(500);
    EXPECT_FALSE(edit.caretShown());
    host->advance(500);
    EXPECT_TRUE(edit.caretShown());
}

TEST_F(EditTest, ContextMenuCopiesTheSelection) {
    edit.Text(std::string("复制我"));
    // The end is given in bytes, 9 for these three characters; 3 would select only the first.
    edit.SetSelection(0, static_cast<int>(std::string("复制我").size()));
    bool done = false;
    // The menu runs its own loop inside pump(), so the click has to come from here, when that loop
    // is idle. The flag lets it act only once; after that it reports nothing more to do.
    host->onIdle = [&] {
        if (done) return false;
        done = true;
        WindowId menu = host->lastWindow();
        EXPECT_EQ(host->title(menu), "Ex_DirectUI_Menu");
        // rows: cut, copy, paste, separator, select all; copy is the second row
        host->click(menu, 20, 3 + 24 + 12);
        return true;
    };
    host->inject(id, WM_RBUTTONDOWN, MK_RBUTTON, packPoint(50, 20));
    host->inject(id, WM_RBUTTONUP, 0, packPoint(50, 20));
    pump();
    EXPECT_EQ(host->clipboardText(), "复制我");
}

TEST_F(ToolkitTest, CheckBoxClickTogglesAndRaisesClick) {
    Ex_Window window;
    WindowId id = openWindow(window);
    Ex_CheckBox box;
    box.Create(window, 10, 10, 130, 24, {.caption = "是否自动检测更新"});
    EXPECT_EQ(box.kind(), KIND_CHECK_BOX);
    EventLog log;
    log.hook(box, {EV_CLICK});
    host->click(id, 20, 20);
    pump();
    EXPECT_TRUE(box.CheckState());
    // One press and release raise one click event, not one for each message.
    EXPECT_EQ(log.events.size(), 1u);
    host->click(id, 20, 20);
    pump();
    EXPECT_FALSE(box.CheckState());
}

TEST_F(ToolkitTest, ProgressBarFillsItsShare) {
    Ex_Window window;
    openWindow(window);
    Ex_ProgressBar bar, tall;
    bar.Create(window, 10, 10, 218, 16);
    // The larger range shows that the fill goes by the share of the maximum and not by the value
    // itself.
    tall.Create(window, 300, 10, 18, 236, {.maximum = 1000000, .vertical = true});
    bar.Position(50);
    tall.Position(250000);
    // The filled length leaves out 4 pixels of the bar's length: (218 - 4) * 50 / 100 = 107, and
    // for the tall bar (236 - 4) * 250000 / 1000000 = 58.
    EXPECT_FLOAT_EQ(bar.filledLength(), 107);
    EXPECT_FLOAT_EQ(tall.filledLength(), 58);
    bar.Position(500);  // clamped to the maximum
    EXPECT_EQ(bar.Position(), 100);
    // the filled part has no red, the white empty part has
    auto red = [](Argb c) { return (c >> 16) & 0xFF; };
    EXPECT_LT(red(bar.bitmap().pixel(4, 8)), 40u);
    // Near the right end, this pixel is filled only because the position now stands at the
    // maximum.
    EXPECT_LT(red(bar.bitmap().pixel(212, 8)), 40u);
    // the vertical bar fills from the bottom
    EXPECT_LT(red(tall.bitmap().pixel(9, 230)), 40u);
    // Only the lowest 58 pixels or so are filled, so y 20 is still in the empty part and y 230
    // above was not.
    EXPECT_GT(red(tall.bitmap().pixel(9, 20)), 150u);
}

TEST_F(ToolkitTest, ComboBoxChoosesFromItsDropDown) {
    Ex_Window window;
    WindowId id = openWindow(window);
    Ex_ComboBox combo;
    combo.Create(window, 10, 10, 150, 24, {.text = "双击打开大区列表"});
    for (const char* region : {"艾欧尼亚", "祖安", "诺克萨斯"}) combo.AddItem(region);
    std::vector<int> selected;
    combo.OnSelect([&](Ex_ComboBox&, int index) { selected.push_back(index); });
    bool clicked = false;
    WindowId dropDown = 0;
    host->onIdle = [&] {
        if (clicked) return false;
        clicked = true;
        // The handle is kept because the combo box gives it up on closing, and the check after
        // pump() still needs it.
        dropDown = combo.dropDownWindow();
        int rowHeight = DefaultFont().height() + 5;
        // The items begin 3 pixels down; one row height and a half further is the middle of the
        // second item, index 1.
        host->click(dropDown, 20, 1 + 2 + rowHeight + rowHeight / 2);  // the second item
        return true;
    };
    // The given text shows until an item is chosen and need not be one of the items.
    EXPECT_EQ(combo.Text(), "双击打开大区列表");
    host->click(id, 20, 20);
    pump();
    EXPECT_EQ(host->title(dropDown), "");  // closed
    EXPECT_EQ(combo.Selection(), 1);
    EXPECT_EQ(combo.Text(), "祖安");
    EXPECT_EQ(selected, (std::vector<int>{1}));
}

TEST_F(ToolkitTest, ComboBoxClosedWithoutChoiceKeepsItsText) {
    Ex_Window window;
    WindowId id = openWindow(window);
    Ex_ComboBox combo;
    combo.Create(window, 10, 10, 150, 24, {.text = "双击打开大区列表"});
    bool pressed = false;
    host->onIdle = [&] {
        if (pressed) return false;
        pressed = true;
        host->key(combo.dropDownWindow(), VK_ESCAPE);
        return true;
    };
    // DropDown() returns only when the list has closed again, so the hook has run by the next line
    // without a pump().
    combo.DropDown();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(combo.dropDownWindow(), 0u);
    EXPECT_EQ(combo.Selection(), -1);
    EXPECT_EQ(combo.Text(), "双击打开大区列表");
    (void)id;
}

TEST_F(ToolkitTest, EditableComboBoxTakesTypedTextAndStillDropsDown) {
    Ex_Window window;
    WindowId id = openWindow(window);
    Ex_ComboBox combo;
    combo.Create(window, 10, 10, 150, 24, {.text = "艾欧尼亚", .editable = true});
    for (const char* region : {"艾欧尼亚", "祖安", "诺克萨斯"}) combo.AddItem(region);
    combo.Selection(0);
    // The box spans x 10 to 160. A click at 40 falls on its text, and the one at 150 further down
    // on its arrow; only the arrow opens the list when the text can be edited.
    host->click(id, 40, 20);  // on the text: the edit line takes focus, no drop-down
    pump();
    EXPECT_EQ(combo.dropDownWindow(), 0u);
    EXPECT_TRUE(combo.editLine().IsFocused());
    host->key(id, VK_END);
    host->typeText(id, "-2");
    pump();
    EXPECT_EQ(combo.Text(), "艾欧尼亚-2");
    // The text no longer equals an item, so the index is dropped and not left at 0.
    EXPECT_EQ(combo.Selection(), -1);  // typing left the chosen item
    bool clicked = false;
    host->onIdle = [&] {
        if (clicked) return false;
        clicked = true;
        int rowHeight = DefaultFont().height() + 5;
        // Two full rows and a half below the start is the middle of the third item, index 2.
        host->click(combo.dropDownWindow(), 20, 1 + 2 + 2 * rowHeight + rowHeight / 2);  // the third item
        return true;
    };
    host->click(id, 10 + 150 - 10, 20);  // on the arrow
    pump();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(combo.Selection(), 2);
    EXPECT_EQ(combo.Text(), "诺克萨斯");
    // The choice has to reach the inner edit line too, or the box would show one text and report
    // another.
    EXPECT_EQ(combo.editLine().Text(), "诺克萨斯");
}

TEST_F(ToolkitTest, FixedComboBoxIgnoresTyping) {
    Ex_Window window;
    WindowId id = openWindow(window);
    Ex_ComboBox combo;
    combo.Create(window, 10, 10, 150, 24, {.text = "双击打开大区列表"});
    // The focus is set from code, since a click would open the drop-down instead.
    window.SetFocus(&combo, true);
    host->typeText(id, "abc");
    pump();
    EXPECT_FALSE(combo.editable());
    EXPECT_EQ(combo.Text(), "双击打开大区列表");
}

}  // namespace
}  // namespace korvana::test
