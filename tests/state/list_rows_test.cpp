/*
 * Checks a table of text cells whose rows and columns count from 1, with 0 as the selection when
 * no row is selected. The cases write and read inside and outside the table, then follow the
 * selection through deletions. The last one compares the columns WindowState gives its library
 * list with a fixed table.
 */
#include "state/list_rows.h"

#include <gtest/gtest.h>

#include "state/window_state.h"

namespace korvana {
namespace {

TEST(ListRows, CellsRowZeroAndRanges) {
    ListRows rows({{"a", 10}, {"", 0}, {"c", 10}});
    EXPECT_EQ(rows.appendRow("x"), 1);
    EXPECT_EQ(rows.appendRow("y"), 2);
    rows.setCell(2, 3, "y3");
    // Row 3 and column 4 lie just past the two rows and three columns. Such writes are dropped and
    // add no row, as the count of 2 below shows.
    rows.setCell(3, 1, "nowhere");
    rows.setCell(1, 4, "nowhere");
    EXPECT_EQ(rows.cell(2, 1), "y");
    EXPECT_EQ(rows.cell(2, 3), "y3");
    EXPECT_EQ(rows.cell(1, 3), "");
    for (int column = 0; column <= 4; ++column) EXPECT_EQ(rows.cell(0, column), "");
    EXPECT_EQ(rows.cell(3, 1), "");
    EXPECT_EQ(rows.rowCount(), 2);
}

TEST(ListRows, SelectionFollowsItsRow) {
    ListRows rows({{"name", 10}});
    for (const char* name : {"a", "b", "c", "b"}) rows.appendRow(name);
    EXPECT_EQ(rows.selectFirstWithName("b"), 2);
    EXPECT_EQ(rows.selectFirstWithName("B"), 0);  // byte for byte
    EXPECT_EQ(rows.selectedRow(), 0);
    rows.select(3);
    // With "a" gone, "c" moves from row 3 to row 2 and the selection goes with it. Deleting the
    // selected row itself then leaves 0, not a neighbour.
    rows.deleteRow(1);
    EXPECT_EQ(rows.selectedRow(), 2);
    EXPECT_EQ(rows.cell(rows.selectedRow(), 1), "c");
    rows.deleteRow(2);
    EXPECT_EQ(rows.selectedRow(), 0);
    // Two rows are left, so 9 is out of range.
    rows.select(9);
    EXPECT_EQ(rows.selectedRow(), 0);
    rows.select(2);
    rows.deleteAll();
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_EQ(rows.selectedRow(), 0);
}

TEST(ListRows, LibraryColumns) {
    WindowState state;
    const auto& columns = state.libraryList.columns();
    // The size is asserted first because the loop uses the column index on the five expected
    // pairs.
    ASSERT_EQ(columns.size(), 5u);
    const std::pair<const char*, int> expected[] = {{"挂载项名称", 150}, {"", 0}, {"挂载状态", 70}, {"美化项", 100}, {"备注时间", 150}};
    for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].heading, expected[i].first);
        EXPECT_EQ(columns[i].width, expected[i].second);
    }
}

}  // namespace
}  // namespace korvana
