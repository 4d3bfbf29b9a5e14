#include "toolkit/list_view.h"

#include <algorithm>
#include <cmath>

#include "toolkit/toolkit.h"
#include "toolkit/window.h"

namespace korvana {

namespace {
// Thickness of both scroll bars; contentArea and relayout must reserve the same amount or the rows
// would run under a bar.
constexpr int kBar = 10;
}

ControlHandle Ex_ListView::Create(ParentRef parent, float x, float y, float w, float h, const ListViewOptions& o) {
    columns_.clear();
    rows_.clear();
    rowsChanged();
    multi_.clear();
    current_ = hotRow_ = hotColumn_ = 0;
    scrollX_ = scrollY_ = 0;
    style_ = o.style.value_or(0);
    headerFlags_ = o.headerFlags.value_or(0);
    tileLayout_ = std::max(1, o.tileLayout.value_or(2));
    textColour_ = o.textColour.value_or(argb(210, 0, 0, 0));
    backgroundColour_ = o.backgroundColour.value_or(argb(210, 255, 255, 255));
    borderColour_ = o.borderColour.value_or(argb(80, 0, 0, 0));
    singleSelect_ = o.singleSelect.value_or(true);
    hotTrack_ = o.hotTrack.value_or(false);
    hoverColour_ = o.hoverColour;
    selectionColour_ = o.selectionColour;
    hoverTextColour_ = o.hoverTextColour;
    selectionTextColour_ = o.selectionTextColour;
    font_ = DefaultFont();
    format_.Create(StringFormatFlagsNoWrap);
    format_.Trimming(StringTrimming::EllipsisCharacter);
    format_.LineAlign(StringAlign::Center);
    rowHeight_ = font_.height() + 3 + 2;
    ControlHandle handle = InitControl(parent, {x, y, w, h}, KIND_LIST_VIEW, o.visible, true, std::nullopt, 0);
    if (!handle) return 0;
    horizontal_.Create(*this, x + 2, y + h - 2 - kBar, w - 4 - kBar, kBar, 1, false);
    vertical_.Create(*this, x + w - 2 - kBar, y + 2, kBar, h - 4, 2, false);
    horizontal_.onScroll([this](int position) { OnScroll(position); });
    vertical_.onScroll([this](int position) { OnScroll(position); });
    relayout();
    return handle;
}

// Only style 0 with non-zero header flags has a header. A font height of 16 gives 23.
int Ex_ListView::headerHeight() const { return (style_ == 0 && headerFlags_) ? font_.height() + 3 + 4 : 0; }

// Relative to the control's own corner, with a 2 unit margin. It depends on which bars are visible
// at the moment of the call. A 200 by 100 control without a header but with both bars leaves 186
// by 86.
RectF Ex_ListView::contentArea() const {
    const RectF& r = rect();
    float top = 2.0f + static_cast<float>(headerHeight());
    float w = r.w - 4 - (vertical_.initialized() && vertical_.visible() ? kBar : 0);
    float h = r.h - 2 - top - (horizontal_.initialized() && horizontal_.visible() ? kBar : 0);
    return {2, top, std::max(0.0f, w), std::max(0.0f, h)};
}

// A tile stacks its visible columns, so with a row height of 21, three columns and one of them of
// width 0, it is 42 high. The minimum of one line keeps the height above zero even with no
// columns, which matters because callers divide by it.
int Ex_ListView::lineHeight() const {
    if (!tiles()) return rowHeight_;
    int shown = static_cast<int>(std::count_if(columns_.begin(), columns_.end(), [](const Column& c) { return c.width > 0; }));
    return rowHeight_ * std::max(1, shown);
}

float Ex_ListView::tileWidth() const { return std::max(1.0f, std::floor(contentArea().w / static_cast<float>(tileLayout_))); }

int Ex_ListView::contentHeight() const { return (ShownRowCount() + perLine() - 1) / perLine() * lineHeight(); }

const std::vector<int>& Ex_ListView::shownRows() const {
    if (shownStale_) {
        shown_.clear();
        for (int row = 1; row <= RowCount(); ++row)
            if (filterText_.empty() || !matcher_ || matcher_(GetItemText(row, 1), filterText_))
                shown_.push_back(row);
        shownStale_ = false;
    }
    return shown_;
}

int Ex_ListView::placeOf(int row) const {
    const std::vector<int>& shown = shownRows();
    const auto found = std::lower_bound(shown.begin(), shown.end(), row);
    return found != shown.end() && *found == row ? static_cast<int>(found - shown.begin()) : -1;
}

bool Ex_ListView::IsRowShown(int row) const { return IsValidRow(row) && placeOf(row) >= 0; }

void Ex_ListView::rowsChanged() {
    shownStale_ = true;
    notifyChanged();
}

void Ex_ListView::FilterText(const std::string& text) {
    if (text == filterText_) return;
    filterText_ = text;
    shownStale_ = true;
    // What the filter hides can be neither acted on nor hovered.
    std::set<int> kept;
    for (int row : multi_)
        if (IsRowShown(row)) kept.insert(row);
    multi_ = kept;
    if (IsValidRow(hotRow_) && !IsRowShown(hotRow_)) {
        if (!selected(hotRow_)) rows_[static_cast<size_t>(hotRow_ - 1)].state = 0;
        hotRow_ = 0;
    }
    const bool selectionHidden = IsValidRow(current_) && !IsRowShown(current_);
    if (selectionHidden) select(0);
    scrollY_ = 0;
    relayout();
    if (selectionHidden && selectionHook_) selectionHook_(*this, 0);
    if (filterHook_) filterHook_(*this);
}

// Typing while the list has focus edits the filter text; true when the key was taken.
bool Ex_ListView::takeTypedKey(unsigned event, WParam w, LParam l) {
    if (!matcher_) return false;
    std::string text = filterText_;
    if (event == WM_CHAR && w >= 32 && w < 127) {
        text += static_cast<char>(w);
    } else if (event == WM_IME_COMPOSITION && l) {
        text += reinterpret_cast<const char*>(l);
    } else if (event == WM_KEYDOWN && w == VK_BACK && !text.empty()) {
        std::size_t cut = text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.erase(cut);
    } else if (event == WM_KEYDOWN && w == VK_ESCAPE && !text.empty()) {
        text.clear();
    } else {
        // A space is typed as a character; as a key it would click the list.
        return event == WM_KEYDOWN && w == VK_SPACE;
    }
    FilterText(text);
    return true;
}

RectF Ex_ListView::itemBox(int row) const {
    RectF area = contentArea();
    const int place = placeOf(row);
    if (place < 0) return {};
    int line = place / perLine(), slot = place % perLine();
    float width = tiles() ? tileWidth() : area.w;
    return {area.x + static_cast<float>(slot) * width, area.y + static_cast<float>(line * lineHeight() - scrollY_), width,
            static_cast<float>(lineHeight())};
}

// Moves the box from control coordinates to those of rect(), which the mouse positions given to
// rowAt also use.
RectF Ex_ListView::rowRect(int row) const {
    RectF box = itemBox(row);
    return {rect().x + box.x, rect().y + box.y, box.w, box.h};
}

// Clears the pending flag before the early return, so that a later change can post again. The
// order below matters: bar visibility is set first because contentArea reads it, then the ranges
// come from that area, and the offsets are clamped last, before painting.
void Ex_ListView::relayout() {
    layoutPending_ = false;
    if (!initialized()) return;
    totalWidth_ = 0;
    for (const Column& column : columns_) totalWidth_ += column.width;
    const RectF& r = rect();
    float innerW = r.w - 4, innerH = r.h - 4 - static_cast<float>(headerHeight());
    int contentH = contentHeight();
    // Columns may reach under the vertical bar (a drop-down's one column is w - 10 wide); tiles
    // share the width, so they never scroll sideways.
    bool needH = !tiles() && totalWidth_ > innerW;
    // A horizontal bar takes height from the rows. With innerH 96 and content 90 no vertical bar
    // is needed alone, but the other bar cuts the space to 86 and then it is.
    bool needV = contentH > innerH - (needH ? kBar : 0);
    vertical_.Visible(needV);
    horizontal_.Visible(needH);
    RectF area = contentArea();
    vertical_.Move(r.x + r.w - 2 - kBar, r.y + 2 + static_cast<float>(headerHeight()), static_cast<float>(kBar),
                   r.h - 4 - static_cast<float>(headerHeight()) - (needH ? kBar : 0));
    horizontal_.Move(r.x + 2, r.y + r.h - 2 - kBar, r.w - 4 - (needV ? kBar : 0), static_cast<float>(kBar));
    vertical_.SetRange(contentH, static_cast<int>(area.h), lineHeight());
    horizontal_.SetRange(totalWidth_, static_cast<int>(area.w), 20);
    // Pulls the offset back when content shrinks. With 150 of content in an area 86 high the
    // largest offset is 64. Without a bar it returns to 0, as the user would have no means to
    // scroll back.
    scrollY_ = needV ? std::clamp(scrollY_, 0, std::max(0, contentH - static_cast<int>(area.h))) : 0;
    scrollX_ = needH ? std::clamp(scrollX_, 0, std::max(0, totalWidth_ - static_cast<int>(area.w))) : 0;
    vertical_.Position(scrollY_);
    horizontal_.Position(scrollX_);
    Paint();
}

// While a message is pending further changes post nothing, so a loop of inserts costs one
// relayout. Until it runs, scroll ranges and bar visibility are still those of the old content.
// Before initialisation nothing is posted, since Create ends with a relayout.
void Ex_ListView::notifyChanged() {
    if (!initialized()) return;
    if (layoutPending_) return;
    layoutPending_ = true;
    currentHost().postMessage(WindowHandle(), TM_NOTIFY_A, 0, static_cast<LParam>(Handle()));
}

// Both bars call this, so the position passed in does not tell which one moved; both are read
// again instead.
void Ex_ListView::OnScroll(int) {
    scrollY_ = vertical_.Position();
    scrollX_ = horizontal_.Position();
    Paint();
}

// An index outside 1 to the column count appends. With three columns, index 2 puts the new one
// second and returns 2, while 0 or 4 appends and returns 4. Existing rows get an empty cell at the
// same place: cells and columns must stay equal in number, because painting and cell access index
// cells by column without a further check.
int Ex_ListView::InsertColumn(int index, const std::string& title, std::optional<int> width, std::optional<int> align) {
    int at = (index <= 0 || index > ColumnCount()) ? ColumnCount() : index - 1;
    columns_.insert(columns_.begin() + at, Column{title, width.value_or(50), align.value_or(-1)});
    for (Row& row : rows_) row.cells.insert(row.cells.begin() + at, std::string());
    notifyChanged();
    return at + 1;
}

void Ex_ListView::DeleteColumn(int column) {
    if (column < 1 || column > ColumnCount()) return;
    columns_.erase(columns_.begin() + (column - 1));
    // Keeps the cells lined up with the columns that remain.
    for (Row& row : rows_) row.cells.erase(row.cells.begin() + (column - 1));
    notifyChanged();
}

std::string Ex_ListView::ColumnTitle(int column) const {
    return column >= 1 && column <= ColumnCount() ? columns_[static_cast<size_t>(column - 1)].title : std::string();
}

void Ex_ListView::SetColumnTitle(int column, const std::string& title) {
    if (column < 1 || column > ColumnCount()) return;
    columns_[static_cast<size_t>(column - 1)].title = title;
    // A title does not affect the layout, so a repaint is enough.
    Paint();
}

int Ex_ListView::ColumnWidth(int column) const {
    return column >= 1 && column <= ColumnCount() ? columns_[static_cast<size_t>(column - 1)].width : 0;
}

void Ex_ListView::SetColumnWidth(int column, int width) {
    if (column < 1 || column > ColumnCount()) return;
    // Width 0 hides a column without losing its cells: painting and hit testing skip it, and tiles
    // get one line shorter. Negative widths become 0.
    columns_[static_cast<size_t>(column - 1)].width = std::max(0, width);
    notifyChanged();
}

int Ex_ListView::InsertRow(std::optional<int> position, const std::string& firstCell) {
    int at = (!position || *position <= 0 || *position > RowCount()) ? RowCount() : *position - 1;
    Row row;
    row.cells.assign(columns_.size(), std::string());
    if (!row.cells.empty()) row.cells[0] = firstCell;
    rows_.insert(rows_.begin() + at, std::move(row));
    // rows after the new one move down by one
    if (current_ > at) ++current_;
    std::set<int> moved;
    for (int r : multi_) moved.insert(r > at ? r + 1 : r);
    multi_ = moved;
    rowsChanged();
    return at + 1;
}

void Ex_ListView::DeleteRow(int row) {
    if (!IsValidRow(row)) return;
    rows_.erase(rows_.begin() + (row - 1));
    if (current_ == row) current_ = 0;
    else if (current_ > row) --current_;
    if (hotRow_ == row) hotRow_ = 0;
    else if (hotRow_ > row) --hotRow_;
    std::set<int> moved;
    for (int r : multi_)
        if (r != row) moved.insert(r > row ? r - 1 : r);
    multi_ = moved;
    rowsChanged();
}

void Ex_ListView::DeleteAll() {
    rows_.clear();
    multi_.clear();
    current_ = hotRow_ = 0;
    scrollY_ = 0;
    rowsChanged();
}

void Ex_ListView::SetItemText(int row, std::optional<int> column, const std::string& text) {
    int c = column.value_or(1);
    if (!IsValidRow(row) || c < 1 || c > ColumnCount()) return;
    rows_[static_cast<size_t>(row - 1)].cells[static_cast<size_t>(c - 1)] = text;
    rowsChanged();
}

std::string Ex_ListView::GetItemText(int row, std::optional<int> column) const {
    int c = column.value_or(1);
    if (!IsValidRow(row) || c < 1 || c > ColumnCount()) return {};
    return rows_[static_cast<size_t>(row - 1)].cells[static_cast<size_t>(c - 1)];
}

void Ex_ListView::SetItemData(int row, std::intptr_t value) {
    if (IsValidRow(row)) rows_[static_cast<size_t>(row - 1)].data = value;
}

std::intptr_t Ex_ListView::GetItemData(int row) const {
    return IsValidRow(row) ? rows_[static_cast<size_t>(row - 1)].data : 0;
}

// Either source is enough, so a row that hover tracking made current counts even when multi_ lacks
// it.
bool Ex_ListView::selected(int row) const { return row == current_ || multi_.count(row) != 0; }

// Moves current_ and the two row states only; multi_, hooks and painting are left to the caller.
// Row 0 clears the current row. States used here are 4 for selected, 1 for hovered and 0 for
// plain.
void Ex_ListView::select(int row) {
    int old = current_;
    current_ = row;
    if (IsValidRow(old)) rows_[static_cast<size_t>(old - 1)].state = 0;
    if (IsValidRow(row)) rows_[static_cast<size_t>(row - 1)].state = 4;
}

// Setting replaces the whole selection, and an invalid row clears it. The selection hook does not
// run, as that belongs to mouse presses. Scrolling comes before Paint so that one paint shows both
// changes.
int Ex_ListView::Selection(std::optional<int> row) {
    if (row) {
        multi_.clear();
        select(IsValidRow(*row) ? *row : 0);
        if (current_) multi_.insert(current_);
        EnsureVisible(current_);
        Paint();
    }
    return IsValidRow(current_) ? current_ : 0;
}

// The search begins after start, so passing the last hit continues it: 4 resumes at row 5, and 0
// searches from the top. The cell must match exactly, and the search does not wrap round.
int Ex_ListView::FindText(const std::string& text, int column, int start) const {
    for (int row = std::max(0, start) + 1; row <= RowCount(); ++row)
        if (GetItemText(row, column) == text) return row;
    return 0;
}

void Ex_ListView::EnsureVisible(int row) {
    const int place = IsValidRow(row) ? placeOf(row) : -1;
    if (place < 0) return;
    RectF area = contentArea();
    int top = place / perLine() * lineHeight(), bottom = top + lineHeight();
    if (top < scrollY_) scrollY_ = top;
    else if (bottom > scrollY_ + static_cast<int>(area.h)) scrollY_ = bottom - static_cast<int>(area.h);
    scrollY_ = std::max(0, scrollY_);
    if (vertical_.initialized()) vertical_.Position(scrollY_);
}

Argb Ex_ListView::BackgroundColour(std::optional<Argb> value) {
    if (value) {
        backgroundColour_ = *value;
        Paint();
    }
    return backgroundColour_;
}

Argb Ex_ListView::BorderColour(std::optional<Argb> value) {
    if (value) {
        borderColour_ = *value;
        Paint();
    }
    return borderColour_;
}

int Ex_ListView::rowAt(float x, float y, int* column) const {
    RectF area = contentArea();
    float lx = x - rect().x, ly = y - rect().y;
    if (!containsPoint(area, lx, ly)) return 0;
    int line = static_cast<int>(std::floor((ly - area.y + static_cast<float>(scrollY_)) / static_cast<float>(lineHeight())));
    int slot = tiles() ? static_cast<int>((lx - area.x) / tileWidth()) : 0;
    int place = line * perLine() + slot;
    if (slot >= perLine() || place < 0 || place >= ShownRowCount()) return 0;
    int row = shownRows()[static_cast<size_t>(place)];
    if (column) {
        // a report row's cells lie side by side, a tile's one under the other
        RectF box = itemBox(row);
        float from = tiles() ? box.y : box.x - static_cast<float>(scrollX_), at = tiles() ? ly : lx;
        *column = 0;
        for (int c = 0; c < ColumnCount(); ++c) {
            float extent = static_cast<float>(columns_[static_cast<size_t>(c)].width);
            if (tiles() && extent > 0) extent = static_cast<float>(rowHeight_);
            if (extent > 0 && at >= from && at < from + extent) *column = c + 1;
            from += extent;
        }
    }
    return row;
}

LResult Ex_ListView::OnEvent(unsigned event, WParam w, LParam l) {
    if (takeTypedKey(event, w, l)) return 0;
    float x = static_cast<float>(pointX(l)), y = static_cast<float>(pointY(l));
    switch (event) {
    case EV_PAINT:
    case EV_FULL_REPAINT: Paint(); break;
    case EV_RESIZED: relayout(); break;
    case EV_NOTIFY_A:
    case EV_NOTIFY_B: relayout(); break;
    case WM_MOUSEMOVE: {
        int column = 0;
        int row = rowAt(x, y, &column);
        if (hotTrack_) {
            if (row && row != current_) {
                select(row);
                Paint();
            }
            break;
        }
        if (row != hotRow_) {
            if (IsValidRow(hotRow_) && !selected(hotRow_)) rows_[static_cast<size_t>(hotRow_ - 1)].state = 0;
            hotRow_ = row;
            if (IsValidRow(row) && !selected(row)) rows_[static_cast<size_t>(row - 1)].state = 1;
            Paint();
        }
        std::string tip = row && column ? GetItemText(row, column) : std::string();
        if (tip != tooltipText()) TooltipText(tip, true);
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        int row = rowAt(x, y);
        if (!row) break;
        int before = current_;
        if (pressedHook_) pressedHook_(*this, row);
        bool ctrl = (w & MK_CONTROL) != 0, shift = (w & MK_SHIFT) != 0;
        if (singleSelect_) {
            multi_.clear();
            select(row);
            multi_.insert(row);
        } else if (ctrl) {
            if (multi_.count(row)) multi_.erase(row);
            else multi_.insert(row);
            current_ = row;
        } else if (shift && IsValidRow(current_)) {
            int from = std::min(current_, row), to = std::max(current_, row);
            multi_.clear();
            for (int r = from; r <= to; ++r)
                if (IsRowShown(r)) multi_.insert(r);
            current_ = row;
        } else if (!(event == WM_RBUTTONDOWN && multi_.count(row))) {
            multi_.clear();
            multi_.insert(row);
            current_ = row;
        } else {
            current_ = row;
        }
        for (int r = 1; r <= RowCount(); ++r)
            rows_[static_cast<size_t>(r - 1)].state = multi_.count(r) || r == current_ ? 4 : (r == hotRow_ ? 1 : 0);
        Paint();
        if (current_ != before && selectionHook_) selectionHook_(*this, current_);
        break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        int row = rowAt(x, y);
        if (row && row == current_) {
            if (event == WM_LBUTTONUP && clickHook_) clickHook_(*this, row);
            if (event == WM_RBUTTONUP && rightClickHook_) rightClickHook_(*this, row);
        }
        break;
    }
    case WM_MOUSEWHEEL:
        if (vertical_.visible()) {
            int notches = static_cast<std::int16_t>((w >> 16) & 0xFFFF) / 120;
            int step = tiles() ? lineHeight() : 3 * rowHeight_;
            RectF area = contentArea();
            scrollY_ = std::clamp(scrollY_ - notches * step, 0, std::max(0, contentHeight() - static_cast<int>(area.h)));
            vertical_.Position(scrollY_);
            Paint();
        }
        break;
    case EV_MOUSE_LEAVE:
        if (IsValidRow(hotRow_) && !selected(hotRow_)) rows_[static_cast<size_t>(hotRow_ - 1)].state = 0;
        hotRow_ = 0;
        Paint();
        break;
    case EV_GOT_FOCUS:
    case EV_LOST_FOCUS: Paint(); break;
    default: break;
    }
    return -1;
}

void Ex_ListView::Paint() {
    if (!initialized()) return;
    Graphics* g = BeginPaint();
    if (!g) return;
    const float w = rect().w, h = rect().h;
    g->fillRect({0, 0, w, h}, backgroundColour_);
    g->strokeRect({0, 0, w - 1, h - 1}, borderColour_);
    g->strokeRect({1, 1, w - 3, h - 3}, argb(51, 255, 255, 255));
    const Rgb theme = owner()->themeColour();
    const Argb hover = hoverColour_.value_or(MakeArgb(theme, 51));
    const Argb selection = selectionColour_.value_or(MakeArgb(theme, 102));
    RectF area = contentArea();
    float header = static_cast<float>(headerHeight());
    if (header > 0) {
        g->save();
        g->clipRect({2, 2, area.w, header});
        FillGradient(*g, {2, 2, area.w + 1, header + 1}, argb(40, 255, 255, 255), argb(40, 0, 0, 0), 1);
        float cx = 2 - static_cast<float>(scrollX_);
        for (const Column& column : columns_) {
            if (column.width > 0) {
                DrawText(*g, {cx + 4, 2, static_cast<float>(column.width) - 8, header}, column.title, font_, textColour_,
                         format_.Handle());
                g->line(argb(50, 0, 0, 0), cx + static_cast<float>(column.width) - 1, 4,
                        cx + static_cast<float>(column.width) - 1, header - 2);
            }
            cx += static_cast<float>(column.width);
        }
        g->line(argb(60, 0, 0, 0), 2, header + 1, 2 + area.w, header + 1);
        g->restore();
    }
    g->save();
    g->clipRect(area);
    const std::vector<int>& shown = shownRows();
    bool focusMark = owner()->keyboardFocus() == this;
    for (std::size_t place = static_cast<std::size_t>(std::max(0, scrollY_ / lineHeight() * perLine()));
         place < shown.size(); ++place) {
        const int r = shown[place];
        RectF box = itemBox(r);
        if (box.y >= area.y + area.h) break;
        const Row& row = rows_[static_cast<size_t>(r - 1)];
        int state = row.state;
        if (selected(r)) state = 4;
        RectF line = tiles() ? box : RectF{box.x, box.y, std::max(area.w, static_cast<float>(totalWidth_)), box.h};
        Argb colour = textColour_;
        if (state == 1) {
            g->fillRect(line, hover);
            colour = hoverTextColour_.value_or(textColour_);
        } else if (state == 4) {
            g->fillRect(line, selection);
            colour = selectionTextColour_.value_or(textColour_);
        }
        if (focusMark && r == current_) {
            DrawFrameRect(*g, {line.x, line.y, box.w, line.h}, 4);
            owner()->clearKeyboardFocus();
        }
        paintCells(*g, row, box, colour);
    }
    g->restore();
    EndPaint();
}

// Each visible column's cell in its own box: side by side in a report, stacked in a tile.
void Ex_ListView::paintCells(Graphics& g, const Row& row, const RectF& box, Argb colour) {
    // Tiles share the width and ignore scrollX_. Hidden columns are skipped before cx or cy moves,
    // so they leave no gap.
    float cx = box.x - (tiles() ? 0 : static_cast<float>(scrollX_)), cy = box.y;
    const float line = static_cast<float>(rowHeight_);
    for (size_t c = 0; c < columns_.size(); ++c) {
        float width = static_cast<float>(columns_[c].width);
        if (width <= 0) continue;
        RectF cell = tiles() ? RectF{box.x, cy, box.w, line} : RectF{cx, cy, width, line};
        g.save();
        // Clipped per cell so that long text can't run into its neighbour; the text itself sits 4
        // in from both sides.
        g.clipRect(cell);
        DrawText(g, {cell.x + 4, cell.y, cell.w - 8, line}, row.cells[c], font_, colour, format_.Handle());
        g.restore();
        if (tiles()) cy += line;
        else cx += width;
    }
}

}  // namespace korvana
