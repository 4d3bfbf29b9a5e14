/*
 * Shows one text with an arrow and lets the user pick from a list in a separate popup window. A
 * press posts the opening, which builds the popup and runs its own message loop until a row is
 * chosen or the popup is dismissed. A choice goes through one method that stores the selection and
 * then runs the hooks. Item indexes count from 0 with -1 for none, while the popup's list counts
 * rows from 1. An editable combo keeps its live text in an inner edit, so the text can differ from
 * every item.
 */
#include "toolkit/combo_box.h"

#include <algorithm>
#include <cmath>

#include "toolkit/list_view.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"

namespace korvana {

namespace {
constexpr int kVisibleRows = 10;
}

ControlHandle Ex_ComboBox::Create(ParentRef parent, float x, float y, float w, float h, const ComboBoxOptions& o) {
    items_.clear();
    for (const std::string& item : o.items.value_or(std::vector<std::string>{})) items_.push_back({item, 0});
    text_ = o.text.value_or("");
    selection_ = -1;
    textColour_ = o.textColour.value_or(argb(230, 0, 0, 0));
    backgroundColour_ = o.backgroundColour.value_or(argb(160, 255, 255, 255));
    borderColour_ = o.borderColour.value_or(argb(80, 0, 0, 0));
    font_ = controlFont(o.fontName, o.fontSize, std::nullopt);
    editable_ = o.editable.value_or(false);
    ControlHandle handle = InitControl(parent, {x, y, w, h}, KIND_COMBO_BOX, o.visible, true, o.cursor, 0);
    // With a width of 150 the edit spans 2 to 128 and the arrow starts at 132. The max calls keep
    // a very small combo from giving a negative size.
    if (handle && editable_) {
        // the edit line covers the text area and leaves the arrow to open the drop-down
        edit_.Create(*this, x + 2, y + 2, std::max(0.0f, w - 24), std::max(0.0f, h - 4),
                     {.text = text_, .textColour = textColour_, .backgroundColour = 0, .fontName = o.fontName,
                      .fontSize = o.fontSize, .borderColour = 0});
        edit_.OnChange([this](Ex_Edit& edit) {
            // With no selection ItemText gives an empty text. Typing an item's exact text does not
            // select it again.
            if (edit.Text() != ItemText(selection_)) selection_ = -1;  // typed past the chosen item
        });
    } else if (edit_.initialized()) {
        edit_.Visible(false);
    }
    return handle;
}

int Ex_ComboBox::AddItem(const std::string& text, std::intptr_t value) {
    items_.push_back({text, value});
    return ItemCount() - 1;
}

std::string Ex_ComboBox::ItemText(int index) const {
    return index >= 0 && index < ItemCount() ? items_[static_cast<size_t>(index)].text : std::string();
}

void Ex_ComboBox::SetItemText(int index, const std::string& text) {
    if (index >= 0 && index < ItemCount()) items_[static_cast<size_t>(index)].text = text;
}

std::intptr_t Ex_ComboBox::ItemData(int index) const {
    // 0 is also the value of items given to Create, so it does not tell whether the index exists.
    return index >= 0 && index < ItemCount() ? items_[static_cast<size_t>(index)].value : 0;
}

// The shown text is left as it was; only the items and the selection go.
void Ex_ComboBox::Clear() {
    items_.clear();
    selection_ = -1;
}

std::string Ex_ComboBox::Text(std::optional<std::string> text) {
    if (text) {
        text_ = *text;
        // Typing changes the edit but not text_, so an editable combo must write to the edit here
        // and read from it below.
        if (editable_) edit_.Text(text_, true);
        Paint();
    }
    return editable_ ? edit_.Text() : text_;
}

int Ex_ComboBox::Selection(std::optional<int> index) {
    if (index) {
        // Stored before the text is set, so that the edit's change hook compares against the new
        // item and keeps the selection. An index out of range gives -1 and leaves the text alone.
        selection_ = *index >= 0 && *index < ItemCount() ? *index : -1;
        if (selection_ >= 0) Text(ItemText(selection_));
        else Paint();
    }
    return selection_;
}

LResult Ex_ComboBox::OnEvent(unsigned event, WParam, LParam) {
    switch (event) {
    case EV_PAINT:
    case EV_FULL_REPAINT: Paint(); break;
    case EV_MOUSE_ENTER:
        hot_ = true;
        Paint();
        break;
    case EV_MOUSE_LEAVE:
        hot_ = false;
        Paint();
        break;
    case WM_LBUTTONDOWN:
        // Passes the handle instead of this, because the combo may be gone when the posted call
        // runs; the lookup and cast then yield null.
        if (!dropDown_) currentHost().post([self = Handle()] {
            // opened after the press has been handled, so the window's capture is released first
            if (auto* combo = dynamic_cast<Ex_ComboBox*>(Ex_Control::fromHandle(self))) combo->DropDown();
        });
        break;
    default: break;
    }
    return -1;
}

// The selection is stored before the hooks so that they read the new one. Only a choice in the
// drop-down comes through here, so a selection set from code does not run them.
void Ex_ComboBox::chosen(int index) {
    Selection(index);
    if (selectHook_) selectHook_(*this, index);
    if (changeHook_) changeHook_(*this);
}

// Returns only when the popup has closed. A nonzero dropDown_ marks it as open and blocks a second
// one.
void Ex_ComboBox::DropDown() {
    Host& host = currentHost();
    if (dropDown_ || !initialized()) return;
    // Runs before the items are counted, so the hook can still fill or change them.
    if (dropDownHook_) dropDownHook_(*this);
    host.releaseCapture();
    const RectF& r = rect();
    int rowHeight = DefaultFont().height() + 5;
    // At a row height of 20, 25 items give 10 * 20 + 6 = 206 pixels; an empty combo still gets one
    // row, 26 pixels.
    int shown = std::clamp(ItemCount(), 1, kVisibleRows);
    int width = static_cast<int>(r.w), height = shown * rowHeight + 6;
    korvana::Rect at = host.windowRect(WindowHandle()), area = host.workArea();
    int x = at.x + static_cast<int>(r.x), y = at.y + static_cast<int>(r.y + r.h);
    // Opens upwards when there is no room below: with the combo at 700 to 730, a height of 206 and
    // a work area ending at 900, 936 is too far, so y becomes 494.
    if (y + height > area.y + area.h) y = at.y + static_cast<int>(r.y) - height;
    WindowSetup setup;
    setup.title = "Ex_DirectUI_Combox";
    setup.rect = {x, y, width, height};
    setup.owner = WindowHandle();
    setup.popup = setup.topmost = true;
    dropDown_ = host.createWindow(setup);
    if (!dropDown_) return;
    WindowId dropDown = dropDown_;
    // The frame and list are locals, so the popup must be destroyed before this method returns.
    Ex_Window frame;
    frame.OnPaintBackground([](Ex_Window&, Graphics& g, int w, int h) {
        g.fillRect({0, 0, static_cast<float>(w), static_cast<float>(h)}, argb(235, 255, 255, 255));
        g.strokeRect({0, 0, static_cast<float>(w - 1), static_cast<float>(h - 1)}, argb(120, 0, 0, 0));
    });
    frame.Attach(dropDown, {.flags = 0, .layeredAlpha = 111, .frameStyle = 1, .animate = false, .resizable = false,
                            .dragByClient = false});
    frame.setProperty("Ex_Wnd_Flags", 2);
    Ex_ListView list;
    const Argb blue = MakeArgb(makeRgb(0, 96, 192), 190), white = argb(255, 255, 255, 255);
    list.Create(frame, 1, 1, static_cast<float>(width - 2), static_cast<float>(height - 2),
                {.headerFlags = 0, .backgroundColour = 0, .borderColour = 0, .hotTrack = true, .hoverColour = blue,
                 .selectionColour = blue, .hoverTextColour = white, .selectionTextColour = white});
    list.InsertColumn(0, "", width - 10);
    for (const Item& item : items_) list.InsertRow(std::nullopt, item.text);
    int current = 0;
    // Matches by text instead of selection_, so typed text also finds its row; of equal texts the
    // last is marked.
    const std::string currentText = Text();
    for (int i = 0; i < ItemCount(); ++i)
        if (items_[static_cast<size_t>(i)].text == currentText) current = i + 1;
    list.OnRowClick([this, &host, dropDown](Ex_ListView&, int row) {
        chosen(row - 1);
        // Posted so that the list finishes handling the click before its window goes.
        host.postMessage(dropDown, WM_CLOSE, 0, 0);
    });
    host.processPending();  // the list lays its rows out
    if (current) list.Selection(current);
    frame.ShowAnimated(0);
    host.raise(dropDown);
    Message message;
    while (host.isWindow(dropDown)) {
        if (!host.getMessage(message)) {
            // The quit was taken by this inner loop, so it is posted again for the outer loop to
            // end too.
            host.postQuit();
            break;
        }
        bool press = message.code == WM_LBUTTONDOWN || message.code == WM_RBUTTONDOWN || message.code == WM_LBUTTONDBLCLK;
        // The press is dropped, not dispatched, so clicking the combo itself closes the popup
        // without opening it again.
        if (press && message.window != dropDown) break;  // a click elsewhere closes it
        // For WM_ACTIVATE, l names the window taking over; when it is 0 the popup stays open.
        if (message.code == WM_ACTIVATE && message.window == dropDown && message.w == WA_INACTIVE && message.l != 0) break;
        if (message.code == WM_KEYDOWN || message.code == WM_SYSKEYDOWN) {
            if (message.w == VK_ESCAPE) break;
            if (message.w == VK_UP || message.w == VK_DOWN) {
                // With no row selected, either arrow key leads to row 1. The inner max keeps the
                // clamp's bounds in order when the list is empty.
                int row = std::clamp(list.Selection() + (message.w == VK_DOWN ? 1 : -1), 1, std::max(1, list.RowCount()));
                // Moves the mark only; the combo changes on Enter, and Escape leaves it as it was.
                list.Selection(row);
            } else if (message.w == VK_RETURN && list.Selection()) {
                chosen(list.Selection() - 1);
                break;
            }
            // Keys are not dispatched while the popup is open, so none reach the inner edit.
            continue;
        }
        host.dispatch(message);
    }
    // Leaving the loop by break keeps the window alive, whereas a clicked row has already closed
    // it.
    if (host.isWindow(dropDown)) host.destroyWindow(dropDown);
    // Reset before the hook, so that the combo counts as closed when the hook runs.
    dropDown_ = 0;
    if (closeUpHook_) closeUpHook_(*this);
    Paint();
}

void Ex_ComboBox::Paint() {
    if (!initialized()) return;
    Graphics* g = BeginPaint();
    if (!g) return;
    const float w = rect().w, h = rect().h;
    FillRoundRect(*g, {0, 0, w - 1, h - 1}, 4, backgroundColour_);
    DrawRoundRect(*g, {0, 0, w - 1, h - 1}, 4, hot_ ? argb(160, 0, 96, 192) : borderColour_);
    StringFormatData format;
    format.flags = StringFormatFlagsNoWrap;
    format.trimming = StringTrimming::EllipsisCharacter;
    format.lineAlign = StringAlign::Center;
    // The inner edit draws the text of an editable combo; drawing it here as well would show it
    // twice.
    if (!editable_) DrawText(*g, {6, 0, w - 28, h}, text_, font_, textColour_, &format);
    const Image& arrow = dropDownArrow();
    DrawImageAlpha(*g, arrow, {w - 18, std::round((h - static_cast<float>(arrow.height())) / 2),
                               static_cast<float>(arrow.width()), static_cast<float>(arrow.height())}, 255);
    EndPaint();
}

}  // namespace korvana
