/*
 * Joins controls and fields in both directions: control hooks write user edits to the field, and a
 * field listener runs a refresh that copies the field into the control. An edit therefore comes
 * back as a refresh, and most refreshes compare first so that an equal value is not written again.
 * The hooks and refreshes hold references, so the field must outlive both the control and the
 * binding. Dropping a returned binding ends the updates from the field at once.
 */
#include "toolkit/bindings.h"

#include <utility>

#include "toolkit/combo_box.h"
#include "toolkit/edit.h"
#include "toolkit/label.h"
#include "toolkit/list_view.h"
#include "toolkit/small_controls.h"
#include "toolkit/text_control.h"

namespace korvana {

// The listener captures the shared alive flag and the handle but not this, so it stays valid when
// the binding object is moved.
FieldBinding::FieldBinding(Observable& field, ControlHandle control, std::function<void()> refresh)
    : field_(&field), alive_(std::make_shared<bool>(true)) {
    // A change on any thread refreshes the control on the window thread, while both still live.
    subscription_ = field.subscribe([alive = alive_, control, refresh = std::move(refresh)] {
        // Captures by value, because a posted run may execute after the listener itself has been
        // erased.
        auto run = [alive, control, refresh] {
            if (*alive && Ex_Control::fromHandle(control)) refresh();
        };
        Host& host = currentHost();
        // On the window thread the control is up to date when the setter returns; other threads
        // only queue the refresh and do not wait for it.
        if (host.onWindowThread()) run();
        else host.post(run);
    });
}

// Unsubscribing stops later changes, and clearing the flag stops refreshes already posted. The
// flag is a plain bool read on the window thread, so a binding should end on that thread. A
// moved-from binding has neither field nor flag and does nothing here.
FieldBinding::~FieldBinding() {
    if (field_) field_->unsubscribe(subscription_);
    if (alive_) *alive_ = false;
}

// Emptying other keeps its destructor from ending the subscription that now belongs to this
// object.
FieldBinding::FieldBinding(FieldBinding&& other) noexcept
    : field_(std::exchange(other.field_, nullptr)),
      subscription_(std::exchange(other.subscription_, 0)),
      alive_(std::move(other.alive_)) {}

FieldBinding& FieldBinding::operator=(FieldBinding&& other) noexcept {
    if (this != &other) {
        // The binding held so far is ended first; otherwise its listener would go on refreshing
        // the old control with no owner left to remove it.
        if (field_) field_->unsubscribe(subscription_);
        if (alive_) *alive_ = false;
        field_ = std::exchange(other.field_, nullptr);
        subscription_ = std::exchange(other.subscription_, 0);
        alive_ = std::move(other.alive_);
    }
    return *this;
}

namespace {
// Shared shape of every binding: refresh once now, then on every change of the field.
template <class Refresh>
FieldBinding bind(Observable& field, Ex_Control& control, Refresh refresh) {
    // Subscribing does not call the listener, so without this the control would not show the
    // field's starting value.
    refresh();
    return FieldBinding(field, control.Handle(), refresh);
}
}  // namespace

FieldBinding bindEdit(Ex_Edit& edit, TextField& field) {
    edit.OnChange([&field](Ex_Edit& e) { field.set(e.Text()); });
    return bind(field, edit, [&edit, &field] {
        std::string value = field.get();
        // While the user types, the field already equals the edit's text, so the edit is not
        // rewritten under the cursor.
        if (value != edit.Text()) edit.Text(value);
    });
}

FieldBinding bindLabel(Ex_Label& label, TextField& field) {
    return bind(field, label, [&label, &field] {
        std::string value = field.get();
        if (value != label.Caption()) label.Caption(value);
    });
}

FieldBinding bindCheckBox(Ex_CheckBox& box, Flag& field) {
    box.OnChange([&field](Ex_CheckBox& b) { field.setTicked(b.CheckState()); });
    return bind(field, box, [&box, &field] { box.CheckState(field.ticked()); });
}

FieldBinding bindProgress(Ex_ProgressBar& bar, ProgressValue& field) {
    return bind(field, bar, [&bar, &field] {
        // The maximum goes before the position so that the position is set against the field's
        // range. Both are narrowed to int, so the field's maximum must fit in one.
        if (bar.Maximum() != static_cast<int>(field.maximum())) bar.Maximum(static_cast<int>(field.maximum()));
        if (bar.Position() != static_cast<int>(field.value())) bar.Position(static_cast<int>(field.value()));
        bar.Visible(field.visible());
    });
}

FieldBinding bindCommand(Ex_TextControl& button, VisibleCommand& field) {
    return bind(field, button, [&button, &field] {
        std::string caption = field.caption();
        if (caption != button.Caption()) button.Caption(caption);
        button.Visible(field.visible());
    });
}

FieldBinding bindCombo(Ex_ComboBox& combo, OptionList& field) {
    combo.OnChange([&field](Ex_ComboBox& c) { field.setCurrentIndex(c.Selection()); });
    return bind(field, combo, [&combo, &field] {
        std::vector<std::string> items = field.items();
        bool same = static_cast<int>(items.size()) == combo.ItemCount();
        for (int i = 0; same && i < combo.ItemCount(); ++i) same = combo.ItemText(i) == items[static_cast<size_t>(i)];
        if (!same) {
            combo.Clear();
            for (const std::string& item : items) combo.AddItem(item);
        }
        int current = field.currentIndex();
        // A rebuilt combo was left at -1 by Clear, so the index is set again here. Setting it from
        // code does not run the combo's change hook.
        if (current != combo.Selection() && current >= 0) combo.Selection(current);
    });
}

FieldBinding bindList(Ex_ListView& list, ListRows& field) {
    while (list.ColumnCount() > 0) list.DeleteColumn(1);
    for (const ListColumn& column : field.columns()) list.InsertColumn(0, column.heading, column.width);
    list.OnSelectionChange([&field](Ex_ListView&, int row) { field.select(row); });
    return bind(field, list, [&list, &field] {
        // The row count is matched first, then the texts, then the selection, which needs its row
        // to exist. If another thread deletes a row meanwhile, its cells read as empty and that
        // change brings a further refresh.
        int rows = field.rowCount(), columns = field.columnCount();
        while (list.RowCount() > rows) list.DeleteRow(list.RowCount());
        while (list.RowCount() < rows) list.InsertRow(std::nullopt);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                std::string text = field.cell(r, c);
                if (text != list.GetItemText(r, c)) list.SetItemText(r, c, text);
            }
        if (field.selectedRow() != list.Selection()) list.Selection(field.selectedRow());
    });
}

}  // namespace korvana
