#pragma once
// Popup menus: a chain of small toolkit windows with one Ex_MenuItem row per item.
#include <memory>
#include <string>
#include <vector>

#include "toolkit/control.h"

namespace korvana {

class Ex_PopupMenu;
class MenuSession;

struct MenuItemRecord {
    std::string text;        // "&" marks the accelerator letter
    std::string imageBytes;  // optional icon
    int command = 0;
    int enabled = 1;  // 1 enabled, -1 disabled
    bool separator = false;
    std::string shortcut;  // shown after the text, e.g. "Ctrl+C"
    std::shared_ptr<Ex_PopupMenu> submenu;
};

class Ex_MenuItem : public Ex_Control {
public:
    ControlHandle Create(ParentRef parent, float x, float y, float w, float h, const MenuItemRecord& item,
                         MenuSession* session, int level);
    LResult OnEvent(unsigned event, WParam w, LParam l) override;
    const MenuItemRecord& item() const { return item_; }
    bool hot() const { return hot_; }
    void setHot(bool hot);

private:
    void Paint();
    MenuItemRecord item_;
    MenuSession* session_ = nullptr;
    int level_ = 0;
    bool hot_ = false;
};

class Ex_PopupMenu {
public:
    void AddItem(const std::string& text, int command, bool enabled = true, const std::string& shortcut = {});
    void AddSeparator();
    void AddSubmenu(const std::string& text, std::shared_ptr<Ex_PopupMenu> submenu);
    void Clear() { items_.clear(); }
    // Enables or disables every item with this command.
    void Enable(int command, bool enabled);
    std::vector<MenuItemRecord>& items() { return items_; }
    const std::vector<MenuItemRecord>& items() const { return items_; }
    // Opens the menu at a screen position and runs until it closes; the chosen command (0 for
    // none) is also sent to eventWindow as WM_COMMAND.
    int Popup(WindowId eventWindow, int screenX, int screenY);

private:
    std::vector<MenuItemRecord> items_;
};

}  // namespace korvana
