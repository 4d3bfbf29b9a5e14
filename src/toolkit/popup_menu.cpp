/*
 * Runs a popup menu as a modal chain of windows, one per open level, and returns the chosen
 * command. Popup builds a MenuSession, which opens the first level and pumps messages until a
 * choice, a cancel or a click outside. Rows report mouse entry and clicks back to the session, and
 * the session turns keys into the same hover and choose steps. A choice just records the command
 * and sets a flag; the windows are torn down when the session ends, and after that the command is
 * sent to the event window.
 */
#include "toolkit/popup_menu.h"

#include <algorithm>
#include <cmath>

#include "toolkit/toolkit.h"
#include "toolkit/window.h"

namespace korvana {

namespace {
constexpr float kRowHeight = 24, kSeparatorHeight = 7, kPadding = 3;
// A row: an icon column, the text, the shortcut after a gap, and room for the submenu arrow.
constexpr float kTextLeft = 28, kShortcutGap = 24, kArrowRoom = 24;
constexpr Argb kMenuBackground = argb(246, 250, 250, 252), kMenuBorder = argb(160, 0, 0, 0);
constexpr Argb kHotFill = argb(190, 0, 96, 192), kText = argb(230, 0, 0, 0), kGrey = argb(140, 0, 0, 0);

}  // namespace

// One open menu chain: every level is a window of its own.
class MenuSession {
public:
    // The rows are controls on frame and are declared after it, so they are destroyed first. The
    // menu is held by plain pointer and has to outlive the level.
    struct Level {
        const Ex_PopupMenu* menu;
        WindowId window = 0;
        Ex_Window frame;
        std::vector<std::unique_ptr<Ex_MenuItem>> rows;
    };

    MenuSession(WindowId eventWindow) : eventWindow_(eventWindow) {}
    ~MenuSession() { closeFrom(0); }

    // Measures the items, fits the window onto the work area, then creates the window and its
    // rows. If no window can be made it returns false and leaves the chain as it was.
    bool open(const Ex_PopupMenu& menu, int x, int y) {
        Host& host = currentHost();
        auto level = std::make_unique<Level>();
        level->menu = &menu;
        Bitmap scratch(1, 1);
        Graphics g(scratch);
        StringFormatData format;
        // Paint uses the same prefix mode, so the measured width matches the drawn text.
        format.hotkeyPrefix = HotkeyPrefixMode::Show;
        // Three items and a separator give a height of 6 + 3 * 24 + 7 = 85.
        float textW = 0, shortcutW = 0, height = 2 * kPadding;
        for (const MenuItemRecord& item : menu.items()) {
            height += item.separator ? kSeparatorHeight : kRowHeight;
            textW = std::max(textW, g.measureString(item.text, DefaultFont(), {}, &format).w);
            shortcutW = std::max(shortcutW, g.measureString(item.shortcut, DefaultFont(), {}, nullptr).w);
        }
        // The longest item decides the width, so that no item is cut.
        int width = static_cast<int>(std::ceil(2 * kPadding + kTextLeft + textW + (shortcutW > 0 ? kShortcutGap + shortcutW : 0) +
                                               kArrowRoom)) + 1;
        Rect area = host.workArea();
        int h = static_cast<int>(height);
        // Too far right, the menu flips to end at x: with a right edge of 1920, x = 1850 and a
        // width of 139, it starts at 1711. A submenu then lies over its parent. Too far down, it
        // is moved up just enough to fit.
        if (x + width > area.x + area.w) x = std::max(area.x, x - width);
        if (y + h > area.y + area.h) y = std::max(area.y, area.y + area.h - h);
        WindowSetup setup;
        setup.title = "Ex_DirectUI_Menu";
        setup.rect = {x, y, width, h};
        setup.owner = levels_.empty() ? eventWindow_ : levels_.back()->window;
        setup.popup = setup.topmost = true;
        level->window = host.createWindow(setup);
        if (!level->window) return false;
        Ex_Window& frame = level->frame;
        frame.OnPaintBackground([](Ex_Window&, Graphics& bg, int w, int hh) {
            bg.fillRect({0, 0, static_cast<float>(w), static_cast<float>(hh)}, kMenuBackground);
            bg.strokeRect({0, 0, static_cast<float>(w - 1), static_cast<float>(hh - 1)}, kMenuBorder);
        });
        frame.Attach(level->window, {.flags = 0, .frameStyle = 1, .animate = false, .resizable = false,
                                     .dragByClient = false});
        frame.setProperty("Ex_Wnd_Flags", 1);
        // Each level points to the first level's window and to the event window; its parent points
        // to it until closeFrom removes that mark.
        frame.setProperty("Ex_DirectUI_Host", levels_.empty() ? level->window : levels_.front()->window);
        frame.setProperty("Ex_DirectUI_Event", eventWindow_);
        if (!levels_.empty()) levels_.back()->frame.setProperty("Ex_DirectUI_Sub", level->window);
        // Taken before the push, so it is this level's own index in levels_. The rows hand it back
        // to hover.
        int index = static_cast<int>(levels_.size());
        float top = kPadding;
        for (const MenuItemRecord& item : menu.items()) {
            float rowH = item.separator ? kSeparatorHeight : kRowHeight;
            auto row = std::make_unique<Ex_MenuItem>();
            row->Create(frame, kPadding, top, static_cast<float>(width) - 2 * kPadding, rowH, item, this, index);
            level->rows.push_back(std::move(row));
            top += rowH;
        }
        // The local pointer is empty after this move, but frame stays valid because the Level
        // itself does not move.
        levels_.push_back(std::move(level));
        frame.ShowAnimated(0);
        host.raise(levels_.back()->window);
        return true;
    }

    void closeFrom(size_t index) {
        Host& host = currentHost();
        // The deepest level goes first, and its rows are released before the window they sit on.
        // Index 0 closes the whole chain.
        while (levels_.size() > index) {
            WindowId window = levels_.back()->window;
            levels_.back()->rows.clear();
            if (host.isWindow(window)) host.destroyWindow(window);
            levels_.pop_back();
        }
        if (index > 0 && index <= levels_.size()) levels_[index - 1]->frame.removeProperty("Ex_DirectUI_Sub");
    }

    // Makes row the current one of its level: the other rows lose their highlight, deeper levels
    // close, and an enabled submenu opens. Entering a row whose submenu is already open closes and
    // rebuilds it.
    void hover(int level, Ex_MenuItem& row) {
        Level& l = *levels_[static_cast<size_t>(level)];
        for (auto& other : l.rows)
            if (other.get() != &row) other->SendEvent(EV_MENU_NOTICE, 0, static_cast<LParam>(row.Handle()));
        closeFrom(static_cast<size_t>(level) + 1);
        if (row.item().submenu && row.item().enabled == 1) {
            Rect at = currentHost().windowRect(l.window);
            // The 3 offsets the submenu's own top padding, so its first row lines up with this
            // one. For a parent at y = 100 and a row at 3, the submenu starts at 100 and its first
            // row at 103.
            open(*row.item().submenu, at.x + static_cast<int>(row.rect().x + row.rect().w), at.y + static_cast<int>(row.rect().y) - 3);
        }
    }

    // Called from within a row's own event, so it closes nothing here: closing would destroy the
    // row while its event is still running. The loop sees done_ once the message has been handled.
    void choose(const Ex_MenuItem& row) {
        if (row.item().separator || row.item().enabled != 1) return;
        if (row.item().submenu) return;
        command_ = row.item().command;
        done_ = true;
    }

    bool inChain(WindowId window) const {
        return std::any_of(levels_.begin(), levels_.end(), [window](const auto& l) { return l->window == window; });
    }

    // Keys go to the deepest open level.
    void key(WParam key) {
        // Keyboard focus plays no part, as run passes key presses here whichever window they were
        // meant for.
        if (levels_.empty()) return;
        size_t depth = levels_.size() - 1;
        Level& l = *levels_[depth];
        auto hotIndex = [&]() -> int {
            for (size_t i = 0; i < l.rows.size(); ++i)
                if (l.rows[i]->hot()) return static_cast<int>(i);
            return -1;
        };
        int n = static_cast<int>(l.rows.size());
        // Escape on the first level ends the menu with no command, while Left there does nothing.
        // On a deeper level both close just that level.
        if (key == VK_ESCAPE || key == VK_LEFT) {
            if (depth == 0 && key == VK_LEFT) return;
            if (depth == 0) done_ = true;
            else closeFrom(depth);
            return;
        }
        if (key == VK_UP || key == VK_DOWN) {
            int step = key == VK_DOWN ? 1 : -1, at = hotIndex();
            for (int i = 1; i <= n; ++i) {
                // Wraps around in both directions, with 2 * n keeping the sum from going negative.
                // For n = 4 and no hot row, Down gives (-1 + 1 + 8) % 4 = 0 and Up gives (4 - 1 +
                // 8) % 4 = 3. Separators and disabled rows are passed over, and if no row
                // qualifies the highlight stays put.
                int candidate = ((at < 0 ? (step > 0 ? -1 : n) : at) + step * i + 2 * n) % n;
                const MenuItemRecord& item = l.rows[static_cast<size_t>(candidate)]->item();
                if (!item.separator && item.enabled == 1) {
                    for (auto& row : l.rows) row->setHot(false);
                    l.rows[static_cast<size_t>(candidate)]->setHot(true);
                    return;
                }
            }
            return;
        }
        // Right opens a submenu but does not choose a plain row; Enter does either.
        if (key == VK_RETURN || key == VK_RIGHT) {
            int at = hotIndex();
            if (at < 0) return;
            Ex_MenuItem& row = *l.rows[static_cast<size_t>(at)];
            if (row.item().submenu) hover(static_cast<int>(depth), row);
            else if (key == VK_RETURN) choose(row);
            return;
        }
        // The first enabled match in item order wins, so a later item with the same letter cannot
        // be reached by it.
        for (auto& row : l.rows) {
            if (acceleratorOf(row->item().text) == key && row->item().enabled == 1) {
                if (row->item().submenu) hover(static_cast<int>(depth), *row);
                else choose(*row);
                return;
            }
        }
    }

    int run() {
        Host& host = currentHost();
        Message message;
        while (!done_ && !levels_.empty()) {
            if (!host.getMessage(message)) {
                host.postQuit();
                break;
            }
            unsigned code = message.code;
            bool press = code == WM_LBUTTONDOWN || code == WM_RBUTTONDOWN || code == WM_LBUTTONDBLCLK;
            // The press is not dispatched, so it closes the menu without acting on the window
            // beneath.
            if (press && !inChain(message.window)) break;  // a click outside the chain closes it
            if ((code == WM_KEYDOWN || code == WM_SYSKEYDOWN)) {
                key(message.w);
                continue;
            }
            // Activation moving between levels keeps the menu open. Moving to a window outside the
            // chain closes it, after the message has been delivered; an unknown target (0) does
            // not.
            if (code == WM_ACTIVATE && message.w == WA_INACTIVE && inChain(message.window) &&
                !inChain(static_cast<WindowId>(message.l)) && message.l != 0) {
                host.dispatch(message);
                break;
            }
            if (code >= WM_KEYDOWN && code <= 0x108) continue;  // other keyboard input is the menu's
            host.dispatch(message);
        }
        // An item whose command is 0 ends the menu but looks the same to the caller as a cancel.
        return done_ ? command_ : 0;
    }

private:
    WindowId eventWindow_;
    // Ordered from the first menu to the deepest. Held by pointer so that references to a Level
    // survive growth of the vector.
    std::vector<std::unique_ptr<Level>> levels_;
    int command_ = 0;
    bool done_ = false;
};

ControlHandle Ex_MenuItem::Create(ParentRef parent, float x, float y, float w, float h, const MenuItemRecord& item,
                                  MenuSession* session, int level) {
    // The row keeps its own copy of the record, so a later change to the menu does not reach a row
    // already shown. The session is a plain pointer; it owns the rows and so outlives them.
    item_ = item;
    session_ = session;
    level_ = level;
    hot_ = false;
    return InitControl(parent, {x, y, w, h}, KIND_MENU_ITEM, true, !item.separator, std::nullopt, 0);
}

void Ex_MenuItem::setHot(bool hot) {
    // key clears the whole level through this call, and the early return spares unchanged rows a
    // repaint.
    if (hot_ == hot) return;
    hot_ = hot;
    Paint();
}

LResult Ex_MenuItem::OnEvent(unsigned event, WParam, LParam) {
    switch (event) {
    case EV_PAINT:
    case EV_FULL_REPAINT: Paint(); break;
    case EV_MOUSE_ENTER:
        // Crossing a separator leaves the highlight and any open submenu alone. A disabled row is
        // not highlighted, yet still goes through hover, which clears its neighbours and closes
        // deeper levels.
        if (item_.separator) break;
        setHot(item_.enabled == 1);
        if (session_) session_->hover(level_, *this);
        break;
    // Sent by hover when another row takes over. Leaving a row has no case here, so it stays hot
    // and the arrow keys go on from it.
    case EV_MENU_NOTICE: setHot(false); break;
    case EV_CLICK:
        if (session_) session_->choose(*this);
        break;
    default: break;
    }
    return -1;
}

void Ex_MenuItem::Paint() {
    if (!initialized()) return;
    Graphics* g = BeginPaint();
    if (!g) return;
    const float w = rect().w, h = rect().h;
    if (item_.separator) {
        g->line(argb(60, 0, 0, 0), 6, std::floor(h / 2), w - 7, std::floor(h / 2));
        // Each path past a successful BeginPaint has to reach EndPaint, this early return
        // included.
        EndPaint();
        return;
    }
    bool enabled = item_.enabled == 1;
    if (hot_ && enabled) FillRoundRect(*g, {0, 0, w - 1, h - 1}, 3, kHotFill);
    Argb colour = !enabled ? kGrey : hot_ ? argb(250, 255, 255, 255) : kText;
    if (!item_.imageBytes.empty())
        if (ImagePtr icon = LoadImageBytes(item_.imageBytes)) DrawImageAlpha(*g, *icon, {6, (h - 16) / 2, 16, 16}, 255);
    StringFormatData format;
    format.flags = StringFormatFlagsNoWrap;
    format.lineAlign = StringAlign::Center;
    format.hotkeyPrefix = HotkeyPrefixMode::Show;
    // Built from the constants that open used for the width, so the widest text and shortcut fit
    // side by side.
    const RectF textRect{kTextLeft, 0, w - kTextLeft - kArrowRoom, h};
    DrawText(*g, textRect, item_.text, DefaultFont(), colour, &format);
    if (!item_.shortcut.empty()) {
        // The shortcut shares the text's rectangle, aligned to its far end, so it stops where the
        // arrow's room begins.
        format.align = StringAlign::Far;
        DrawText(*g, textRect, item_.shortcut, DefaultFont(), colour, &format);
    }
    if (item_.submenu) {
        const Image& arrow = menuArrow();
        DrawImageAlpha(*g, arrow, {w - 16, std::round((h - arrow.height()) / 2), static_cast<float>(arrow.width()),
                                   static_cast<float>(arrow.height())}, enabled ? 255 : 120);
    }
    EndPaint();
}

void Ex_PopupMenu::AddItem(const std::string& text, int command, bool enabled, const std::string& shortcut) {
    MenuItemRecord item;
    item.text = text;
    item.command = command;
    // Enabled is 1 and disabled -1. Both are non-zero, so tests must compare with 1 rather than
    // check for truth.
    item.enabled = enabled ? 1 : -1;
    item.shortcut = shortcut;
    items_.push_back(std::move(item));
}

void Ex_PopupMenu::AddSeparator() {
    MenuItemRecord item;
    item.separator = true;
    items_.push_back(std::move(item));
}

void Ex_PopupMenu::AddSubmenu(const std::string& text, std::shared_ptr<Ex_PopupMenu> submenu) {
    MenuItemRecord item;
    item.text = text;
    // Shared ownership keeps the submenu alive as long as this item does.
    item.submenu = std::move(submenu);
    items_.push_back(std::move(item));
}

void Ex_PopupMenu::Enable(int command, bool enabled) {
    // Applies to each item with this command, so duplicates change together.
    for (MenuItemRecord& item : items_)
        if (!item.separator && item.command == command) item.enabled = enabled ? 1 : -1;
}

int Ex_PopupMenu::Popup(WindowId eventWindow, int screenX, int screenY) {
    int command = 0;
    Ex_Window::HideTooltips();
    {
        // The inner block destroys the session, and with it the menu windows, before the command
        // is sent. The receiver can therefore open a box or another menu with none of these in the
        // way.
        MenuSession session(eventWindow);
        if (!session.open(*this, screenX, screenY)) return 0;
        command = session.run();
    }
    Host& host = currentHost();
    // Checked again because the event window may have gone while the menu was open. The send is
    // synchronous, so the command has been handled before Popup returns.
    if (command && host.isWindow(eventWindow)) host.sendMessage(eventWindow, WM_COMMAND, static_cast<WParam>(command), 0);
    return command;
}

}  // namespace korvana
