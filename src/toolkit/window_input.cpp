// Mouse, keyboard, focus, the resize border and the caption layout.
#include <cctype>
#include <cstdlib>
#include <utility>

#include "toolkit/caption_button.h"
#include "toolkit/label.h"
#include "toolkit/message_box.h"
#include "toolkit/window.h"

namespace korvana {

namespace {
// Returns the deepest enabled, visible control under the point, or null. Siblings are tried from
// last to first because composeControls paints them first to last, so the topmost one wins. A
// hidden or disabled control is skipped with its whole subtree, and the search goes on to whatever
// lies beneath it.
Ex_Control* hitIn(Ex_Control* last, float x, float y) {
    for (Ex_Control* c = last; c; c = c->previous()) {
        if (!c->visible() || c->disabled() || !containsPoint(c->rect(), x, y)) continue;
        Ex_Control* deeper = hitIn(c->lastChild(), x, y);
        return deeper ? deeper : c;
    }
    return nullptr;
}

bool canTakeFocus(const Ex_Control* c) {
    return c && c->visible() && !c->disabled() && c->pressable() && c->kind() != KIND_CAPTION_BUTTON;
}

// The zone of the sizing border a point lies in, 0 for none.
int resizeZone(int x, int y, int W, int H) {
    // The bands differ: 8 units at the top and left (0 to 7), 9 at the right and bottom. With W =
    // 400, x = 391 is in the right band and x = 390 is not. Corners are tested first, and the
    // top-left one reaches to x = 9, so (8, 3) gives 4 while (8, 200) gives 0.
    bool top = y <= 7, bottom = H - y < 10, left = x <= 7, right = W - x < 10;
    if (top) return x <= 9 ? 4 : right ? 5 : 3;
    if (bottom) return x < 10 ? 7 : right ? 8 : 6;
    if (left) return 1;
    if (right) return 2;
    return 0;
}

// The default covers zones 5 and 7, but would also take 0, so callers must rule that out first.
CursorKind zoneCursor(int zone) {
    switch (zone) {
    case 1:
    case 2: return CursorKind::SizeWE;
    case 3:
    case 6: return CursorKind::SizeNS;
    case 4:
    case 8: return CursorKind::SizeNWSE;
    default: return CursorKind::SizeNESW;
    }
}
}  // namespace

Ex_Control* Ex_Window::hitTest(float x, float y) const { return hitIn(lastControl_, x, y); }

HitArea Ex_Window::hostHitTest(int x, int y) {
    // Answering Client keeps the platform from starting its own move or sizing while an animation
    // runs, a control is pressed or a message box is in front.
    if (busy_ || pressed_ || isUnderMessageBox(window_)) return HitArea::Client;
    if (resizable_ && !currentHost().isMaximized(window_)) {
        // Indexed by the result of resizeZone, so the order must follow its zone numbers: 4 is the
        // top-left corner, 8 the bottom-right.
        static constexpr HitArea areas[] = {HitArea::Client, HitArea::Left,     HitArea::Right,
                                            HitArea::Top,    HitArea::TopLeft,  HitArea::TopRight,
                                            HitArea::Bottom, HitArea::BottomLeft, HitArea::BottomRight};
        if (int zone = resizeZone(x, y, clientW_, clientH_)) return areas[zone];
    }
    if (!dragByClient_) return HitArea::Client;
    Ex_Control* under = hitTest(static_cast<float>(x), static_cast<float>(y));
    // the title label drags the window like an empty spot
    bool takesPress = under && (under->pressable() || under->kind() == KIND_CAPTION_BUTTON ||
                                under->kind() == KIND_SCROLL_BAR);
    return takesPress ? HitArea::Client : HitArea::Caption;
}

// Returns true when the message belonged to the border, and OnMouse then drops it. That is why the
// hovered control has to be told here that the pointer left it.
bool Ex_Window::HitResizeBorder(unsigned message, LParam l) {
    if (!resizable_ || pressed_ || currentHost().isMaximized(window_)) return false;
    if (message != WM_MOUSEMOVE && message != WM_LBUTTONDOWN) return false;
    int zone = resizeZone(pointX(l), pointY(l), clientW_, clientH_);
    if (!zone) return false;
    if (hot_) {
        Ex_Control* hot = std::exchange(hot_, nullptr);
        hot->SendEvent(EV_MOUSE_LEAVE, 0, 0);
    }
    currentHost().setCursor(zoneCursor(zone));
    // Sizing only becomes pending here; FollowWindowDrag sends the command once the pointer has
    // moved. The zone numbers equal the direction codes that SC_SIZE takes in its low bits, so
    // zone 8 sizes from the bottom-right corner.
    if (message == WM_LBUTTONDOWN) windowDrag_ = WindowDrag{WM_SYSCOMMAND, SC_SIZE + static_cast<WParam>(zone), l};
    return true;
}

// Returns true while it swallows moves of a pending drag. After a press at (100, 100), a move to
// (103, 102) is held back, and one to (104, 100) starts the drag.
bool Ex_Window::FollowWindowDrag(unsigned message, WParam w, LParam l) {
    if (!windowDrag_) return false;
    constexpr int kDragStart = 4;  // layout units the pointer moves before the window follows
    if (message == WM_MOUSEMOVE && (w & MK_LBUTTON)) {
        const WindowDrag drag = *windowDrag_;
        if (std::abs(pointX(l) - pointX(drag.at)) < kDragStart && std::abs(pointY(l) - pointY(drag.at)) < kDragStart)
            return true;
        // Cleared before the send, which may run the platform's whole move or size loop, so that
        // messages arriving meanwhile find no pending drag.
        windowDrag_.reset();
        currentHost().sendMessage(window_, drag.message, drag.w, drag.at);
        return true;
    }
    // the release, another button or a move without the button: no drag
    windowDrag_.reset();
    // The message was not consumed, so OnMouse goes on to treat it as an ordinary one.
    return false;
}

void Ex_Window::toggleMaximize() {
    Host& host = currentHost();
    // The command is posted, so it waits in the queue until the message sent below has been
    // handled.
    host.postMessage(window_, WM_SYSCOMMAND, host.isMaximized(window_) ? SC_RESTORE : SC_MAXIMIZE, 0);
    host.sendMessage(window_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

// Reads hot_ as the control being left and does not change it; the caller must set hot_
// afterwards.
void Ex_Window::mouseEnterStep(Ex_Control* control, WParam w, LParam l) {
    if (!control) return;
    Ex_Control* previous = hot_;
    control->SendEvent(EV_MOUSE_ENTER, w, static_cast<LParam>(previous ? previous->Handle() : 0));
    if (mouseEnterHook_) mouseEnterHook_(*this, control, w, l, control->kind());
    ShowTooltipFor(control, control->tooltipText());
}

void Ex_Window::clickControl(Ex_Control* control, WParam w, LParam l) {
    // Handle and kind are read before the event because a click handler may destroy the control.
    // The hook then gets a fresh lookup by handle, not the old pointer.
    ControlHandle handle = control->Handle();
    int kind = control->kind();
    control->SendEvent(EV_CLICK, w, l);
    if (clickHook_) clickHook_(*this, Ex_Control::fromHandle(handle), w, l, kind);
}

void Ex_Window::OnMouse(unsigned message, WParam w, LParam l) {
    Host& host = currentHost();
    if (busy_ || FollowWindowDrag(message, w, l) || HitResizeBorder(message, l)) return;
    mouseX_ = pointX(l);
    mouseY_ = pointY(l);
    const float x = static_cast<float>(mouseX_), y = static_cast<float>(mouseY_);
    // While a press lasts, the pressed control gets the messages wherever the pointer is, and
    // hovering stands still until the left button is released.
    if (pressed_) {
        Ex_Control* pressed = pressedControl_;
        if (pressed) pressed->SendEvent(message, pressed->Handle(), l);
        if (message == WM_LBUTTONUP) {
            if (releaseHook_) releaseHook_(*this, nullptr, w, l, 0);
            host.releaseCapture();
            pressed = pressedControl_;  // the event may have destroyed it
            // The press ends before the click is delivered, so a handler that looks at the window
            // finds it no longer pressed.
            pressed_ = false;
            pressedControl_ = nullptr;
            Ex_Control* under = hitTest(x, y);
            // A click needs the release over the control that took the press; otherwise the hover
            // moves from that control to the one now under the pointer.
            if (pressed && under == pressed) {
                clickControl(pressed, w, l);
            } else {
                if (pressed && pressed->visible()) {
                    pressed->SendEvent(EV_MOUSE_LEAVE, w, static_cast<LParam>(under ? under->Handle() : 0));
                    if (mouseLeaveHook_) mouseLeaveHook_(*this, pressed, w, l, pressed->kind());
                }
                if (under) {
                    // mouseEnterStep reports hot_ as the previous control, so it has to name the
                    // pressed one for this call.
                    hot_ = pressed;
                    mouseEnterStep(under, w, l);
                }
                hot_ = under;
            }
        }
        return;
    }
    Ex_Control* under = hitTest(x, y);
    if (under != hot_ && hot_ && hot_->visible()) {
        Ex_Control* hot = hot_;
        hot->SendEvent(EV_MOUSE_LEAVE, w, static_cast<LParam>(under ? under->Handle() : 0));
        if (mouseLeaveHook_) mouseLeaveHook_(*this, hot, w, l, hot->kind());
        if (!under) ShowTooltipFor(nullptr, "");
    }
    if (message == WM_LBUTTONDOWN) {
        ShowTooltipFor(nullptr, "");
        bool started = false;
        // A control that is not pressable can still take the press by answering anything but -1.
        // If it does not, the press may maximize or drag the window below.
        if (under && (under->SendEvent(EV_PRESS_QUERY, w, l) != -1 || under->pressable())) {
            if (pressHook_) pressHook_(*this, under, w, l, under->kind());
            pressed_ = true;
            pressedControl_ = under;
            started = true;
            if (under->pressable() && focused_ != under) SetFocus(under, true);
            // SetFocus is skipped when the control already has the focus, so the keyboard mark is
            // cleared here for that case too.
            keyboardFocus_ = nullptr;
            if (w == kDoubleClickMarker && doubleClickHook_) doubleClickHook_(*this, under, w, l, under->kind());
            // With capture, the release arrives even when the pointer has left the window.
            host.setCapture(window_);
        }
        bool toggles = (flags_ & CAPTION_MAXIMIZE) && w == kDoubleClickMarker;
        if (!started) {
            if (toggles && under && under == titleLabel() && (flags_ & CAPTION_TITLE)) toggleMaximize();
            else if (toggles && !under && y < 30) toggleMaximize();
            else if (dragByClient_) windowDrag_ = WindowDrag{WM_NCLBUTTONDOWN, HTCAPTION, l};
        }
    } else if (message == WM_RBUTTONDOWN) {
        if (rightDownHook_) rightDownHook_(*this, under, w, l, under ? under->kind() : 0);
    } else if (message == WM_RBUTTONUP) {
        if (rightUpHook_) rightUpHook_(*this, under, w, l, under ? under->kind() : 0);
    } else if (message == WM_MOUSEMOVE && under && under != hot_) {
        mouseEnterStep(under, w, l);
    }
    if (under && Ex_Control::fromHandle(under->Handle())) under->SendEvent(message, w, l);
    // Updated last, because the leave and enter steps above compare against the previous value.
    hot_ = under;
    if (message == WM_MOUSEMOVE) {
        std::optional<CursorKind> cursor = hot_ ? hot_->Cursor() : std::nullopt;
        host.setCursor(cursor.value_or(defaultCursor_));
    }
}

void Ex_Window::OnKeyDown(WParam key, LParam l) {
    // The focused control sees the key first; any answer but -1 means it used the key.
    if (focused_ && focused_->SendEvent(WM_KEYDOWN, key, l) != -1) return;
    if (key == VK_TAB) {
        // Tab moves among top-level controls only. If the focus is on a child, or nowhere, the
        // walk starts from the first control.
        Ex_Control* start = focused_ && !focused_->Parent() ? focused_ : firstControl_;
        if (!start) return;
        // The walk wraps round and tries the start last, so it ends even if nothing can take the
        // focus. With A, B, C and the focus on C it tries A, B, then C.
        for (Ex_Control* c = start->next() ? start->next() : firstControl_;; c = c->next() ? c->next() : firstControl_) {
            if (canTakeFocus(c)) {
                SetFocus(c, false);
                return;
            }
            if (c == start) return;
        }
    }
    if ((key == VK_RETURN || key == VK_SPACE) && focused_ && focused_->visible() && !focused_->disabled())
        clickControl(focused_, 0, 0);
}

void Ex_Window::OnSysKey(WParam key) {
    for (auto& [control, character] : accelerators_) {
        if (std::toupper(static_cast<int>(character)) != std::toupper(static_cast<int>(key))) continue;
        // An unusable control does not block its character: a later entry with the same one can
        // still be clicked.
        if (!control->visible() || control->disabled()) continue;
        clickControl(control, 0, 0);
        return;
    }
}

void Ex_Window::SetFocus(Ex_Control* control, bool fromMouse) {
    if (!canTakeFocus(control) || control->owner() != this || focused_ == control) return;
    Ex_Control* old = focused_;
    // Changed before either event is sent, so handlers already see the new focus. Each of the two
    // controls receives the other's handle.
    focused_ = control;
    keyboardFocus_ = nullptr;
    if (old) {
        old->SendEvent(EV_LOST_FOCUS, fromMouse ? kFocusByMouse : 0, static_cast<LParam>(control->Handle()));
        if (lostFocusHook_) lostFocusHook_(*this, old, 0, 0, old->kind());
    }
    if (fromMouse) focusByMouse_ = control;
    else {
        keyboardFocus_ = control;
        focusByMouse_ = nullptr;
    }
    control->SendEvent(EV_GOT_FOCUS, 0, static_cast<LParam>(old ? old->Handle() : 0));
    if (gotFocusHook_) gotFocusHook_(*this, control, 0, 0, control->kind());
}

void Ex_Window::LayoutCaption() {
    if (!flags_ || !caption_) return;
    float x = static_cast<float>(clientW_) - ((flags_ & CAPTION_CLOSE) ? 17 : 5);
    // Buttons are placed from right to left, 28 units apart. With clientW_ = 400 and a close
    // button, x starts at 383, so the first button stands at 355 and the second at 327.
    for (Ex_CaptionButton* button : captionButtons()) {
        x -= 28;
        button->Move(x, 7.0f);
    }
    if (Ex_Label* title = titleLabel()) {
        float left = (flags_ & CAPTION_ICON) ? 29 : 11;
        float right = captionButtons().empty() ? static_cast<float>(clientW_) - 11 : x;
        // The title fills the gap between icon and buttons; the lower bound keeps its width from
        // going negative in a narrow window.
        title->Move(left, 11.0f, std::max(0.0f, right - left), 18.0f);
    }
}

}  // namespace korvana
