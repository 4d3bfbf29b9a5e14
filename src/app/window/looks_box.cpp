/*
 * Builds the modal box that lists the saved looks beside a column of action buttons. show() stays
 * inside the message box call until the box closes; the creation callback makes the controls,
 * publishes them through parts_ and fills the list through setRows(). A click hands the button's
 * action and the selected name to the caller's callback, and the caller may send rows again
 * through setRows(). parts_ points at a local of show(), so it is set only while the box has its
 * controls.
 */
#include "app/window/looks_box.h"

#include <algorithm>
#include <array>

#include "toolkit/label.h"
#include "toolkit/list_view.h"
#include "toolkit/message_box.h"
#include "toolkit/small_controls.h"
#include "toolkit/text_control.h"
#include "toolkit/window.h"

namespace korvana {
namespace {

constexpr int kBoxWidth = 520, kBoxHeight = 350;
constexpr float kSide = 20, kTop = 45, kBottomRow = 50;
constexpr float kButtonWidth = 120, kButtonHeight = 30, kButtonGap = 8;
constexpr int kNameColumnWidth = 250, kMarkColumnWidth = 60;
constexpr float kHintTop = 40, kHintHeight = 60;  // below the list's header
constexpr Argb kHintGrey = argb(210, 128, 128, 128);

}  // namespace

struct LooksBox::Parts {
    Ex_ListView list;
    Ex_Label emptyHint;  // over the list while it has no rows
    std::array<Ex_Button, std::size(kLookButtons)> buttons;
};

void LooksBox::show(WindowId owner, const std::vector<LookRow>& rows, Act act) {
    Parts parts;  // made in the box and taken down with it; the objects outlive the box
    MessageBoxOptions options;
    options.title = kLooksBoxTitle;
    options.captions = std::vector<std::string>{"关闭"};
    options.centreOnOwner = true;
    options.beep = false;
    // The captured references are to locals and parameters of show(), which stay alive because the
    // message box call below returns only after the box is closed.
    options.onCreated = [this, &parts, &rows, &act](WindowId box, int width, int height) {
        const Rect grown = growBoxAround(box, width, height, kBoxWidth, kBoxHeight);
        const int w = grown.w, h = grown.h;
        Ex_Window* window = Ex_Window::fromWindow(box);
        if (!window) return;
        const float buttonsX = static_cast<float>(w) - kSide - kButtonWidth;
        // With a box of 520 by 350, buttonsX is 520 - 20 - 120 = 380, so the list is 340 wide,
        // ends 20 short of the buttons, and is 255 high.
        parts.list.Create(*window, kSide, kTop, buttonsX - 2 * kSide, static_cast<float>(h) - kTop - kBottomRow,
                          {.style = 0, .headerFlags = 1});
        parts.list.InsertColumn(0, "方案", kNameColumnWidth);
        parts.list.InsertColumn(0, "状态", kMarkColumnWidth);
        const RectF listRect = parts.list.rect();
        parts.emptyHint.Create(*window, listRect.x, listRect.y + kHintTop, listRect.w, kHintHeight,
                               {.text = kNoLooksHint, .textColour = kHintGrey, .multiLine = true,
                                .align = StringAlign::Center});
        for (std::size_t i = 0; i < std::size(kLookButtons); ++i) {
            Ex_Button& button = parts.buttons[i];
            button.Create(*window, buttonsX, kTop + static_cast<float>(i) * (kButtonHeight + kButtonGap), kButtonWidth,
                          kButtonHeight, {.caption = kLookButtons[i].caption});
            // Not a number: the message box leaves it open.
            button.Tag("look");
            button.HookEvent(EV_CLICK, [this, &parts, &act, action = kLookButtons[i].action](Ex_Control&, unsigned,
                                                                                              WParam, LParam) {
                // Rows count from 1, so 0 means no selection and the callback gets an empty name.
                const int row = parts.list.Selection();
                act(action, row ? parts.list.GetItemText(row, 1) : std::string());
            });
        }
        // Must come before setRows(), which returns at once while parts_ is null.
        parts_ = &parts;
        setRows(rows);
    };
    open_ = true;
    Ex_MessageBox(owner, "", options);
    open_ = false;
    // Cleared before parts goes out of scope, or a later setRows() would reach destroyed controls.
    parts_ = nullptr;
}

void LooksBox::setRows(const std::vector<LookRow>& rows, const std::string& select) {
    if (!parts_) return;
    Ex_ListView& list = parts_->list;
    // Read before DeleteAll() takes the rows away, and kept as a name because the same look may
    // have another row number afterwards.
    const std::string keep = !select.empty() ? select : list.Selection() ? list.GetItemText(list.Selection(), 1) : "";
    list.DeleteAll();
    for (const LookRow& row : rows) {
        const int at = list.InsertRow(std::nullopt, row.name);
        list.SetItemText(at, 2, row.applied ? kAppliedMark : "");
    }
    list.Selection(keep.empty() ? 0 : list.FindText(keep));
    parts_->emptyHint.Visible(rows.empty());
}

}  // namespace korvana
