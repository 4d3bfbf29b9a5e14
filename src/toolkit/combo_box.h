#pragma once
// A box showing one text, with a drop-down list to choose it from. An editable box also takes
// typed text in an edit line over its text area.
#include <functional>

#include "toolkit/control.h"
#include "toolkit/edit.h"

namespace korvana {

struct ComboBoxOptions {
    std::optional<std::string> text{};
    std::optional<std::vector<std::string>> items{};
    std::optional<Argb> textColour{};
    std::optional<Argb> backgroundColour{};
    std::optional<Argb> borderColour{};
    std::optional<std::string> fontName{};
    std::optional<float> fontSize{};
    std::optional<bool> editable{};
    std::optional<CursorKind> cursor{};
    std::optional<bool> visible{};
};

class Ex_ComboBox : public Ex_Control {
public:
    ControlHandle Create(ParentRef parent, float x, float y, float w, float h, const ComboBoxOptions& options = {});
    LResult OnEvent(unsigned event, WParam w, LParam l) override;
    int AddItem(const std::string& text, std::intptr_t value = 0);  // the new 0-based index
    std::string ItemText(int index) const;
    void SetItemText(int index, const std::string& text);
    std::intptr_t ItemData(int index) const;
    int ItemCount() const { return static_cast<int>(items_.size()); }
    void Clear();
    std::string Text(std::optional<std::string> text = std::nullopt);
    int Selection(std::optional<int> index = std::nullopt);  // -1 = none
    // Opens the drop-down and runs until it closes.
    void DropDown();
    WindowId dropDownWindow() const { return dropDown_; }
    bool editable() const { return editable_; }
    Ex_Edit& editLine() { return edit_; }

    void OnSelect(std::function<void(Ex_ComboBox&, int index)> hook) { selectHook_ = std::move(hook); }
    // Called after the user chose an item, for whatever keeps the value (besides OnSelect).
    void OnChange(std::function<void(Ex_ComboBox&)> hook) { changeHook_ = std::move(hook); }
    void OnDropDown(std::function<void(Ex_ComboBox&)> hook) { dropDownHook_ = std::move(hook); }
    void OnCloseUp(std::function<void(Ex_ComboBox&)> hook) { closeUpHook_ = std::move(hook); }

private:
    void Paint();
    struct Item {
        std::string text;
        std::intptr_t value;
    };
    std::vector<Item> items_;
    std::string text_;
    int selection_ = -1;
    Argb textColour_ = argb(230, 0, 0, 0);
    Argb backgroundColour_ = argb(160, 255, 255, 255);
    Argb borderColour_ = argb(80, 0, 0, 0);
    Font font_;
    bool hot_ = false;
    bool editable_ = false;
    Ex_Edit edit_;
    WindowId dropDown_ = 0;
    std::function<void(Ex_ComboBox&, int)> selectHook_;
    std::function<void(Ex_ComboBox&)> dropDownHook_, closeUpHook_, changeHook_;
    void chosen(int index);
};

}  // namespace korvana
