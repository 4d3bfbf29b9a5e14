#pragma once
// The 方案 box: the saved looks, the applied one marked, and the buttons that act on them. It
// only shows and asks: what a button does is the caller's, and the caller sends the rows again
// once its work has changed them.
#include <functional>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace korvana {

struct LookRow {
    std::string name;
    bool applied = false;  // what is mounted now is this look
};

enum class LookAction { Save, Apply, Rename, Delete, Export, Import };

// The buttons in their order, with their captions.
struct LookButton {
    LookAction action;
    const char* caption;
};
inline constexpr LookButton kLookButtons[] = {
    {LookAction::Save, "保存当前"}, {LookAction::Apply, "应用"},  {LookAction::Rename, "重命名"},
    {LookAction::Delete, "删除"},   {LookAction::Export, "导出"}, {LookAction::Import, "导入"},
};
inline constexpr const char* kLooksBoxTitle = "方案";
inline constexpr const char* kAppliedMark = "当前";
inline constexpr const char* kNoLooksHint = "还没有保存的方案。\n点“保存当前”把现在挂载的美化存为方案。";

class LooksBox {
public:
    // The selected look's name, empty when none is selected.
    using Act = std::function<void(LookAction, const std::string& selected)>;

    // Modal on the window thread, like every message box; returns when it is closed.
    void show(WindowId owner, const std::vector<LookRow>& rows, Act act);
    // Shows these rows, keeping the selected name selected (or select when given); nothing when
    // the box is not open.
    void setRows(const std::vector<LookRow>& rows, const std::string& select = {});
    bool isOpen() const { return open_; }

private:
    struct Parts;
    Parts* parts_ = nullptr;  // the box's controls while it is open
    bool open_ = false;
};

}  // namespace korvana
