#pragma once
// Ties a control to the window-state field it shows. The field is the one home of the value:
// a change made on any thread reaches the control on the window thread, and what the user
// changes in the control is written back to the field. A binding lasts as long as its object.
#include <memory>

#include "state/fields.h"
#include "state/list_rows.h"
#include "toolkit/types.h"

namespace korvana {

class Ex_Edit;
class Ex_Label;
class Ex_CheckBox;
class Ex_ProgressBar;
class Ex_TextControl;
class Ex_ComboBox;
class Ex_ListView;

class FieldBinding {
public:
    FieldBinding() = default;
    FieldBinding(Observable& field, ControlHandle control, std::function<void()> refresh);
    ~FieldBinding();
    FieldBinding(FieldBinding&& other) noexcept;
    FieldBinding& operator=(FieldBinding&& other) noexcept;
    FieldBinding(const FieldBinding&) = delete;
    FieldBinding& operator=(const FieldBinding&) = delete;

private:
    Observable* field_ = nullptr;
    int subscription_ = 0;
    std::shared_ptr<bool> alive_;
};

FieldBinding bindEdit(Ex_Edit& edit, TextField& field);
FieldBinding bindLabel(Ex_Label& label, TextField& field);
FieldBinding bindCheckBox(Ex_CheckBox& box, Flag& field);
FieldBinding bindProgress(Ex_ProgressBar& bar, ProgressValue& field);
// The button shows the command's caption and is visible while the command is.
FieldBinding bindCommand(Ex_TextControl& button, VisibleCommand& field);
FieldBinding bindCombo(Ex_ComboBox& combo, OptionList& field);
// The list view gets the field's columns and shows its rows and selected row.
FieldBinding bindList(Ex_ListView& list, ListRows& field);

}  // namespace korvana
