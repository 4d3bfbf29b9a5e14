// The two popup menus, their shortcut keys, and the window events that lead to them.
#include <algorithm>

#include "app/window/main_window.h"
#include "library/library_index.h"
#include "library/undo.h"
#include "toolkit/caption_button.h"

namespace korvana {
namespace {

// The shortcut passed here is only the text of the row. The key press itself is matched in
// handleKey, so a shortcut has to be changed in both places.
std::shared_ptr<Ex_PopupMenu> submenu(std::initializer_list<std::tuple<const char*, int, const char*>> items) {
    auto menu = std::make_shared<Ex_PopupMenu>();
    for (const auto& [text, command, shortcut] : items) menu->AddItem(text, command, true, shortcut);
    return menu;
}

}  // namespace

// Runs once from buildMenus and again each time the caption button opens the menu, so it clears
// the old rows first; without that each opening would add a second set.
void MainWindow::buildTitleMenu() {
    titleMenu_.Clear();
    const GameOperation game = gameOperation();
    // The history is read only when there is a game folder. Without one the list stays empty,
    // which gives a disabled undo row and the placeholder in the history.
    const std::vector<RestorePoint> points = game.hasFolder() ? historyOf(game).points() : std::vector<RestorePoint>{};
    titleMenu_.AddItem(points.empty() ? std::string(kUndoTitle) : undoMenuText(points.back()), kUndo, !points.empty(),
                       "Ctrl+Z");
    auto history = std::make_shared<Ex_PopupMenu>();
    // Each history row needs a command of its own between kHistoryFirst and kHistoryLast, both
    // included, so points beyond that many get no row.
    const std::size_t shown = std::min<std::size_t>(points.size(), kHistoryLast - kHistoryFirst + 1);
    for (std::size_t n = 1; n <= shown; ++n) {
        // Counted from the end of the list, to start with the point that the undo row names. With
        // three points, n = 1 takes points[2] and the command kHistoryFirst, and n = 3 takes
        // points[0] and kHistoryFirst + 2.
        const RestorePoint& point = points[points.size() - n];
        history->AddItem(point.time + "  " + point.operation, kHistoryFirst + static_cast<int>(n) - 1);
    }
    if (points.empty()) history->AddItem("没有还原点", kNoCommand, false);
    titleMenu_.AddSubmenu("历史", history);
    titleMenu_.AddSeparator();
    titleMenu_.AddSubmenu("载入背景", submenu({{"提交背景", kSubmitBackgroundNote, ""}}));
    titleMenu_.AddSeparator();
    titleMenu_.AddSubmenu("关于", submenu({{"更新摘要", kUpdateSummary, "Ctrl+W"},
                                          {"帮助", kHelp, "F1"},
                                          {"作者", kAuthor, ""}}));
    titleMenu_.AddItem("默认皮肤", kDefaultBackground, true, "Ctrl+S");
    titleMenu_.AddItem("导出诊断信息", kExportDiagnostics);
    titleMenu_.AddSeparator();
    titleMenu_.AddItem("退出", kExit);
}

// The library menu is filled without being cleared, so a second call would double its rows. Only
// the title menu is made to be rebuilt.
void MainWindow::buildMenus() {
    buildTitleMenu();

    libraryMenu_.AddItem("添加", kAddPackage);
    libraryMenu_.AddSeparator();
    libraryMenu_.AddItem("刷新", kRefreshLibrary);
    libraryMenu_.AddItem("查看内容", kShowPackageContents);
    libraryMenu_.AddSeparator();
    libraryMenu_.AddItem("打开ClientZips.txt", kOpenResourceList);
    libraryMenu_.AddSeparator();
    libraryMenu_.AddSubmenu("操作", submenu({{"挂载", kMountPackage, "Ctrl+E"},
                                            {"卸载", kUnmountPackage, "Ctrl+D"},
                                            {"添加时间", kStampNoteTime, ""},
                                            {"导出压缩包", kExportPackage, ""}}));
    libraryMenu_.AddSeparator();
    auto assign = std::make_shared<Ex_PopupMenu>();
    // The command carries the target's index in assignTargets(), so the order of that table
    // decides which command each row sends.
    for (size_t i = 0; i < assignTargets().size(); ++i)
        assign->AddItem(std::string(assignTargets()[i].command), kAssignFirst + static_cast<int>(i));
    assign->AddItem("卸载美化项", kUnassignPackage);
    libraryMenu_.AddSubmenu("添加到美化项", assign);
    libraryMenu_.AddItem("添加美化项图片", kAddItemPicture);
    libraryMenu_.AddSeparator();
    libraryMenu_.AddItem("修复挂接数据", kRepairIndex);
    libraryMenu_.AddSeparator();
    libraryMenu_.AddItem("删除", kDeletePackage, true, "Del");
}

// The point in the message counts from the window's corner, while the menu is placed from the
// window's own origin: a window at (100, 50) and a point (20, 30) give (120, 80). A result of 0
// runs nothing.
void MainWindow::popUpMenu(Ex_PopupMenu& menu, LParam at) {
    const Rect window = host_.windowRect(id_);
    const int command = menu.Popup(id_, window.x + pointX(at), window.y + pointY(at));
    if (command) runMenuCommand(command);
}

// Returns true only when a command was run; any other key stays free for the control that has the
// focus. Shift is not looked at, so Ctrl+Shift+Z undoes as Ctrl+Z does.
bool MainWindow::handleKey(WParam key) {
    const bool control = (host_.modifiers() & MK_CONTROL) != 0;
    int command = kNoCommand;
    if (control && key == 'W') command = kUpdateSummary;
    else if (!control && key == VK_F1) command = kHelp;
    else if (control && key == 'S') command = kDefaultBackground;
    else if (control && key == 'Z') command = kUndo;
    else if (libraryViewOpen() && control && key == 'E') command = kMountPackage;
    else if (libraryViewOpen() && control && key == 'D') command = kUnmountPackage;
    else if (libraryViewOpen() && !control && key == VK_DELETE) {
        // Del in a text box deletes text, not the package.
        const Ex_Control* focused = controls_.mainWindow.focused();
        // An edit that holds the focus while hidden does not block the deletion; only a visible
        // one keeps the key for itself.
        if (!focused || focused->kind() != KIND_EDIT || !focused->visible()) command = kDeletePackage;
    }
    if (command == kNoCommand) return false;
    runMenuCommand(command);
    return true;
}

void MainWindow::hookWindowEvents() {
    Ex_Window& window = controls_.mainWindow;
    // The answer is 0 for a message dealt with here and -1 for the rest, including keys that
    // handleKey turns down.
    window.OnMessage([this](Ex_Window&, unsigned message, WParam w, LParam l) -> LResult {
        // Task place C: a file dropped on the window goes to the library.
        if (message == WM_DROPFILES && l) {
            // For this message l is a pointer to the characters of the path, not a position, hence
            // the test for null above.
            addDroppedFile(reinterpret_cast<const char*>(l));
            return 0;
        }
        if (message == WM_KEYDOWN && handleKey(w)) return 0;
        return -1;
    });
    // The posted call keeps its own copy of l, so the menu opens where the button went down even
    // if the mouse has moved since.
    window.OnRightDown([this](Ex_Window&, Ex_Control* control, WParam, LParam l, int) {
        // The list selects the row under the mouse first; the menu follows.
        if (control == &controls_.libraryList) host_.post([this, l] { popUpMenu(libraryMenu_, l); });
    });
    // Task place E.
    window.OnClick([this](Ex_Window&, Ex_Control* control, WParam, LParam l, int kind) {
        // The cast below is unchecked and relies on this test of the kind.
        if (kind == KIND_CAPTION_BUTTON && control)
            onCaptionCommand(static_cast<Ex_CaptionButton*>(control)->Code(), l);
    });
}

void MainWindow::onCaptionCommand(int kind, LParam at) {
    switch (kind) {
    case 128: return showContactText();
    case 32:
        // The undo and the history name the points as they stand now.
        buildTitleMenu();
        return popUpMenu(titleMenu_, at);
    case 64: return chooseBackground();
    default: return;
    }
}

}  // namespace korvana
