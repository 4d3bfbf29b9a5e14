/*
 * Holds a table of texts whose callers count from 1 while the vectors count from 0, so an access
 * by number subtracts one after its range check. Changes are made under the mutex and announced
 * after it is released, which lets a listener read the rows back. The selected row number is
 * adjusted in the same locked step as the rows, so it never points past the end.
 */
#include "state/list_rows.h"

namespace korvana {

int ListRows::rowCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(rows_.size());
}

int ListRows::appendRow(std::string firstCell) {
    int row;
    {
        std::lock_guard lock(mutex_);
        // Every row gets one cell per column; cell and setCell rely on this when they check a
        // column against columns_ and then index the row.
        std::vector<std::string> cells(columns_.size());
        if (!cells.empty()) cells[0] = std::move(firstCell);
        rows_.push_back(std::move(cells));
        row = static_cast<int>(rows_.size());
    }
    notify();
    return row;
}

void ListRows::deleteRow(int row) {
    {
        std::lock_guard lock(mutex_);
        if (row < 1 || row > static_cast<int>(rows_.size())) return;
        rows_.erase(rows_.begin() + (row - 1));
        // With row 4 selected, deleting row 2 leaves 3 selected, deleting row 4 leaves 0, and
        // deleting row 5 changes nothing.
        if (selected_ == row) selected_ = 0;
        else if (selected_ > row) --selected_;
    }
    notify();
}

void ListRows::deleteAll() {
    {
        std::lock_guard lock(mutex_);
        rows_.clear();
        selected_ = 0;
    }
    notify();
}

std::string ListRows::cell(int row, int column) const {
    std::lock_guard lock(mutex_);
    if (row < 1 || row > static_cast<int>(rows_.size()) || column < 1 || column > static_cast<int>(columns_.size()))
        return {};
    return rows_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

void ListRows::setCell(int row, int column, std::string text) {
    {
        std::lock_guard lock(mutex_);
        if (row < 1 || row > static_cast<int>(rows_.size()) || column < 1 ||
            column > static_cast<int>(columns_.size()))
            return;
        rows_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)] = std::move(text);
    }
    notify();
}

int ListRows::selectedRow() const {
    std::lock_guard lock(mutex_);
    return selected_;
}

void ListRows::select(int row) {
    {
        std::lock_guard lock(mutex_);
        selected_ = row >= 1 && row <= static_cast<int>(rows_.size()) ? row : 0;
    }
    notify();
}

int ListRows::selectFirstWithName(std::string_view text) {
    int found = 0;
    {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (!rows_[i].empty() && rows_[i][0] == text) {
                found = static_cast<int>(i) + 1;
                break;
            }
        }
        // No match stores 0, so a failed search also clears the earlier selection.
        selected_ = found;
    }
    notify();
    return found;
}

}  // namespace korvana
