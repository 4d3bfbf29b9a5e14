#pragma once
// A list of rows of cell texts, with hover, selection, scroll bars and row hooks, shown as a
// report (a header of columns, one line per row) or as tiles (a few rows side by side, each
// tile stacking its cells). Rows and columns are numbered from 1.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/scroll_bar.h"

namespace korvana {

struct ListViewOptions {
    std::optional<int> style{};        // 0 report, 1 tiles
    std::optional<int> headerFlags{};  // non-zero: show the header
    std::optional<int> tileLayout{};   // tiles side by side in tile style (2)
    std::optional<Argb> textColour{};
    std::optional<Argb> backgroundColour{};
    std::optional<Argb> borderColour{};
    std::optional<bool> singleSelect{};
    std::optional<bool> hotTrack{};
    std::optional<Argb> hoverColour{};
    std::optional<Argb> selectionColour{};
    std::optional<Argb> hoverTextColour{};
    std::optional<Argb> selectionTextColour{};
    std::optional<bool> visible{};
};

class Ex_ListView : public Ex_Control {
public:
    using RowHook = std::function<void(Ex_ListView&, int row)>;

    ControlHandle Create(ParentRef parent, float x, float y, float w, float h, const ListViewOptions& options = {});
    LResult OnEvent(unsigned event, WParam w, LParam l) override;
    void OnScroll(int position);
    int InsertColumn(int index, const std::string& title, std::optional<int> width = std::nullopt,
                     std::optional<int> align = std::nullopt);
    void DeleteColumn(int column);
    std::string ColumnTitle(int column) const;
    void SetColumnTitle(int column, const std::string& title);
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    int InsertRow(std::optional<int> position, const std::string& firstCell = {});
    void DeleteRow(int row);
    void DeleteAll();
    void SetItemText(int row, std::optional<int> column, const std::string& text);
    std::string GetItemText(int row, std::optional<int> column = std::nullopt) const;
    void SetItemData(int row, std::intptr_t value);
    std::intptr_t GetItemData(int row) const;
    int RowCount() const { return static_cast<int>(rows_.size()); }
    int Selection(std::optional<int> row = std::nullopt);
    // The first row from `start` (exclusive) whose cell in `column` equals text; 0 when none.
    int FindText(const std::string& text, int column = 1, int start = 0) const;
    bool IsValidRow(int row) const { return row >= 1 && row <= RowCount(); }
    std::set<int> MultiSelection() const { return multi_; }
    void EnsureVisible(int row);
    int hotRow() const { return hotRow_; }
    int rowHeight() const { return rowHeight_; }
    int headerHeight() const;
    RectF rowRect(int row) const;  // the row's line or tile, window coordinates
    Argb BackgroundColour(std::optional<Argb> value = std::nullopt);
    Argb BorderColour(std::optional<Argb> value = std::nullopt);

    // Typing filters the rows. With a matcher set, what is typed while the list has focus builds
    // a filter text (Backspace takes its last character back, Esc clears it), and only the rows
    // whose first cell the matcher accepts for it are shown. Row numbers stay those of every row;
    // a selected row that goes out of sight is no longer selected.
    using RowMatcher = std::function<bool(const std::string& firstCell, const std::string& text)>;
    void FilterByTyping(RowMatcher matcher) { matcher_ = std::move(matcher); }
    const std::string& FilterText() const { return filterText_; }
    void FilterText(const std::string& text);
    // Called after every change of the filter text.
    void OnFilterChange(std::function<void(Ex_ListView&)> hook) { filterHook_ = std::move(hook); }
    bool IsRowShown(int row) const;
    int ShownRowCount() const { return static_cast<int>(shownRows().size()); }

    void OnRowPressed(RowHook hook) { pressedHook_ = std::move(hook); }
    void OnRowClick(RowHook hook) { clickHook_ = std::move(hook); }
    void OnRowRightClick(RowHook hook) { rightClickHook_ = std::move(hook); }
    // Called when the user's press changed the current row.
    void OnSelectionChange(RowHook hook) { selectionHook_ = std::move(hook); }

private:
    struct Column {
        std::string title;
        int width;
        int align;
    };
    struct Row {
        std::vector<std::string> cells;
        std::intptr_t data = 0;
        int state = 0;  // 0 normal, 1 hover, 4 selected
    };
    void Paint();
    void relayout();
    void notifyChanged();
    int rowAt(float x, float y, int* column = nullptr) const;
    RectF contentArea() const;  // local coordinates
    bool tiles() const { return style_ == 1; }
    int perLine() const { return tiles() ? tileLayout_ : 1; }
    int lineHeight() const;  // one report row, or one line of tiles
    float tileWidth() const;
    int contentHeight() const;
    RectF itemBox(int row) const;  // local coordinates, scrolled
    void paintCells(Graphics& g, const Row& row, const RectF& box, Argb colour);
    void select(int row);
    bool selected(int row) const;
    // The rows in sight, in order; every row without a filter text.
    const std::vector<int>& shownRows() const;
    int placeOf(int row) const;  // the row's index among them, -1 when out of sight
    void rowsChanged();
    bool takeTypedKey(unsigned event, WParam w, LParam l);

    std::vector<Column> columns_;
    std::vector<Row> rows_;
    Font font_;
    Ex_StringFormat format_;
    Argb textColour_ = argb(210, 0, 0, 0);
    Argb backgroundColour_ = argb(210, 255, 255, 255);
    Argb borderColour_ = argb(80, 0, 0, 0);
    int style_ = 0;
    int headerFlags_ = 0;
    int tileLayout_ = 2;
    Ex_ScrollBar horizontal_, vertical_;
    int scrollY_ = 0, scrollX_ = 0;  // pixels scrolled (the offset is their negative)
    int hotRow_ = 0, hotColumn_ = 0;
    int current_ = 0;
    std::set<int> multi_;
    int rowHeight_ = 20;
    int totalWidth_ = 0;
    bool singleSelect_ = true;
    bool hotTrack_ = false;
    std::optional<Argb> hoverColour_, selectionColour_, hoverTextColour_, selectionTextColour_;
    RowHook pressedHook_, clickHook_, rightClickHook_, selectionHook_;
    bool layoutPending_ = false;
    RowMatcher matcher_;
    std::string filterText_;
    std::function<void(Ex_ListView&)> filterHook_;
    mutable std::vector<int> shown_;
    mutable bool shownStale_ = true;
};

}  // namespace korvana
