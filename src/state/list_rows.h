#pragma once
// The rows of a list view: texts in fixed columns and a selected row. Rows and columns are
// numbered from 1; row 0 is "no row", and every cell of it reads as the empty text.
#include <mutex>
#include <string>
#include <vector>

#include "state/fields.h"

namespace korvana {

struct ListColumn {
    std::string heading;
    int width;  // pixels; 0 keeps the column out of sight
};

class ListRows : public Observable {
public:
    explicit ListRows(std::vector<ListColumn> columns) : columns_(std::move(columns)) {}

    const std::vector<ListColumn>& columns() const { return columns_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }

    int rowCount() const;
    // Appends a row with text in column 1 and every other cell empty; returns its number.
    int appendRow(std::string firstCell);
    // Removes the row; the rows below move up. The selection follows its row, and is cleared
    // when its row is the one removed. Out of range does nothing.
    void deleteRow(int row);
    void deleteAll();
    // Empty for row 0 and for cells out of range.
    std::string cell(int row, int column) const;
    // Out of range does nothing.
    void setCell(int row, int column, std::string text);

    int selectedRow() const;  // 0 when no row is selected
    void select(int row);     // out of range selects nothing
    // Selects the first row whose column 1 is text (byte for byte); returns the row or 0.
    int selectFirstWithName(std::string_view text);

private:
    const std::vector<ListColumn> columns_;
    mutable std::mutex mutex_;
    std::vector<std::vector<std::string>> rows_;
    int selected_ = 0;
};

}  // namespace korvana
