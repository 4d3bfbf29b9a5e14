#include "toolkit/window.h"

#include <algorithm>
#include <utility>
#include <map>

#include "toolkit/caption_button.h"
#include "toolkit/label.h"
#include "toolkit/toolkit.h"

namespace korvana {

// The vector of unique pointers owns the buttons; the raw list holds the same buttons in the same
// order, so captionButtons() can hand out a reference without exposing ownership. Fill both
// together, and drop them together by resetting caption_.
struct Ex_Window::CaptionParts {
    Ex_Label title;
    std::vector<std::unique_ptr<Ex_CaptionButton>> buttons;
    std::vector<Ex_CaptionButton*> list;
};

namespace {
// Holds an entry only between Attach and Detach, which keeps a host window bound to a single
// object. The function-local static is built on first use, so static initialisation order does not
// matter.
std::map<WindowId, Ex_Window*>& attachedWindows() {
    static std::map<WindowId, Ex_Window*> windows;
    return windows;
}
// Keyed by object address from constructor to destructor, so a handle also resolves while its
// object is not attached.
std::map<ControlHandle, Ex_Window*>& windowObjects() {
    static std::map<ControlHandle, Ex_Window*> objects;
    return objects;
}
// captionButtons() returns a reference, so the case without a caption needs an empty vector that
// outlives the call.
const std::vector<Ex_CaptionButton*> kNoButtons;
constexpr unsigned kTooltipDelayMs = 400;
}  // namespace

Ex_Window::Ex_Window() { windowObjects()[self()] = this; }

Ex_Window::~Ex_Window() {
    if (attached()) {
        // A window object going away with its host window still there: hand the window back.
        Detach();
    }
    windowObjects().erase(self());
}

Ex_Window* Ex_Window::fromWindow(WindowId window) {
    auto it = attachedWindows().find(window);
    return it == attachedWindows().end() ? nullptr : it->second;
}

void Ex_Window::HideTooltips() {
    for (const auto& [id, window] : attachedWindows()) window->ShowTooltipFor(nullptr, "");
}

Ex_Window* Ex_Window::fromHandle(ControlHandle handle) {
    auto it = windowObjects().find(handle);
    return it == windowObjects().end() ? nullptr : it->second;
}

const std::vector<Ex_CaptionButton*>& Ex_Window::captionButtons() const {
    return caption_ ? caption_->list : kNoButtons;
}

Ex_Label* Ex_Window::titleLabel() const {
    // The caption parts exist as soon as a flag is set, but the title is created only with
    // CAPTION_TITLE; both cases without a title give null.
    return caption_ && caption_->title.initialized() ? &caption_->title : nullptr;
}

std::intptr_t Ex_Window::property(const std::string& name) const {
    for (auto& [key, value] : properties_)
        if (key == name) return value;
    // A missing name reads as 0, so callers cannot tell it from a stored 0.
    return 0;
}

void Ex_Window::setProperty(const std::string& name, std::intptr_t value) {
    for (auto& [key, existing] : properties_) {
        if (key == name) {
            existing = value;
            return;
        }
    }
    properties_.emplace_back(name, value);
}

void Ex_Window::removeProperty(const std::string& name) {
    std::erase_if(properties_, [&](const auto& p) { return p.first == name; });
}

bool Ex_Window::Attach(WindowId window, const AttachOptions& o) {
    Host& host = currentHost();
    if (!host.isWindow(window) || window_ == window || fromWindow(window)) return false;
    if (attached()) Detach();
    const WindowSetup& setup = host.setup(window);

    layeredAlpha_ = o.layeredAlpha.value_or(-1);
    imageMode_ = o.imageMode.value_or(0);
    reserved32_ = o.reserved32.value_or(1);
    frameStyle_ = o.frameStyle.value_or(7);
    resizable_ = o.resizable.value_or(setup.resizable);
    dragByClient_ = o.dragByClient.value_or(true);
    blur_ = o.blur && layeredAlpha_ != -1 ? *o.blur : false;
    bool animate = o.animate.value_or(true);
    sliceRect_ = o.sliceRect.value_or(RectF{});
    skinOwner_ = o.skinOwner.value_or(0);

    int flags = o.flags.value_or(0);
    if (!o.flags || (flags & CAPTION_AUTO)) {
        flags |= CAPTION_ICON | CAPTION_TITLE | CAPTION_CLOSE;
        if (setup.maximizeBox) flags |= CAPTION_MAXIMIZE;
        if (setup.minimizeBox) flags |= CAPTION_MINIMIZE;
    }
    flags_ = flags & ~CAPTION_AUTO;

    window_ = window;
    attachedWindows()[window] = this;
    setProperty("Ex_Wnd_Control", static_cast<std::intptr_t>(self()));
    defaultCursor_ = CursorKind::Arrow;
    Rect rect = host.windowRect(window);
    clientW_ = rect.w;
    clientH_ = rect.h;
    scale_ = host.scale();
    createBuffers();
    if (layeredAlpha_ != -1) host.setOpacity(window, 1.0f);
    redrawQueue_.Init(this);
    oldProc_ = host.setWindowProc(window, [this](WindowId, unsigned m, WParam w, LParam l) {
        return WindowProc(m, w, l);
    });
    host.setHitTest(window, [this](int x, int y) { return hostHitTest(x, y); });
    if (const Image& icon = windowIcon(); !icon.frames.empty())
        host.setIcon(window, icon.frames[0].data(), icon.width(), icon.height());

    busy_ = true;
    animate_ = false;
    if (flags_) {
        caption_ = std::make_unique<CaptionParts>();
        if (flags_ & CAPTION_TITLE) {
            std::string title = host.title(window);
            if (title.size() > 255) title.resize(255);
            caption_->title.Create(*this, 11, 11, 100, 18,
                                   {.text = title, .textColour = MakeArgb(makeRgb(255, 255, 255), 250)});
        }
        for (int code : {4, 8, 16, 32, 64, 128, 256}) {
            if (!(flags_ & code)) continue;
            auto button = std::make_unique<Ex_CaptionButton>();
            button->Create(*this, 0, 0, code == 4 ? 39 : 28, 19, code);
            caption_->list.push_back(button.get());
            caption_->buttons.push_back(std::move(button));
        }
    }
    busy_ = false;
    if (o.decodedBackground) {
        if (!skinOwner_) backgroundBytes_ = o.backgroundImage.value_or(std::string());
        SetBackgroundImage(o.decodedBackground, o.backgroundColour, 2);
    } else {
        SetBackground(o.backgroundImage, o.backgroundColour, 2);
    }
    if (layeredAlpha_ != -1 && (flags_ == 0 || !animate)) presentAll();
    animate_ = animate;
    return true;
}

// Works depth first: children go before their parent. For A with children B and C, followed by
// sibling D, the order is B, C, A, D. The sibling link is read before Destroy so that the walk
// does not depend on the control afterwards.
void Ex_Window::destroyTree(Ex_Control* first) {
    for (Ex_Control* control = first; control;) {
        Ex_Control* next = control->next_;
        destroyTree(control->firstChild_);
        control->Destroy();
        control = next;
    }
}

// Clears the window's raw references to a control that is going away, so that no later message,
// timer or tooltip reaches it through them. A press in progress ends with its control. The sibling
// links are not touched here.
void Ex_Window::forgetControl(Ex_Control* control) {
    if (focused_ == control) focused_ = nullptr;
    if (hot_ == control) hot_ = nullptr;
    if (pressedControl_ == control) {
        pressedControl_ = nullptr;
        pressed_ = false;
    }
    if (keyboardFocus_ == control) keyboardFocus_ = nullptr;
    if (focusByMouse_ == control) focusByMouse_ = nullptr;
    if (tooltipControl_ == control) tooltipControl_ = nullptr;
    std::erase_if(accelerators_, [control](const auto& a) { return a.first == control; });
}

void Ex_Window::Detach() {
    if (!attached()) return;
    Host& host = currentHost();
    busy_ = true;
    if (tooltipWindow_ && host.isWindow(tooltipWindow_)) host.destroyWindow(tooltipWindow_);
    tooltipWindow_ = 0;
    if (host.isWindow(window_)) {
        host.killTimer(window_, tooltipTimer());
        host.setWindowProc(window_, oldProc_);
        host.setHitTest(window_, nullptr);
        host.killTimer(window_, self());
        if (pressed_ || tracking_) host.releaseCapture();
    }
    redrawQueue_.Clear();
    postedRects_.clear();
    deferredRects_.clear();
    destroyTree(firstControl_);
    // Unlink whatever is left so that no control points back at this object.
    while (firstControl_) {
        Ex_Control* control = firstControl_;
        while (control->firstChild_) control->firstChild_->Unlink();
        control->Unlink();
    }
    windowRegion_.reset();
    backgroundImage_.reset();
    backgroundBytes_.clear();
    pressed_ = tracking_ = false;
    pressedControl_ = focused_ = hot_ = keyboardFocus_ = focusByMouse_ = tooltipControl_ = nullptr;
    flags_ = 0;
    compose_ = Bitmap();
    background_ = Bitmap();
    fadeBuffer_.reset();
    accelerators_.clear();
    caption_.reset();
    removeProperty("Ex_Wnd_Control");
    attachedWindows().erase(window_);
    window_ = 0;
    oldProc_ = nullptr;
    busy_ = false;
}

// Works on local copies because the old procedure may cause a Detach, which clears both members
// while the call is still running.
LResult Ex_Window::callOld(unsigned message, WParam w, LParam l) {
    WindowId window = window_;
    korvana::WindowProc old = oldProc_;
    return old ? old(window, message, w, l) : currentHost().defaultProc(window, message, w, l);
}

LResult Ex_Window::WindowProc(unsigned message, WParam w, LParam l) {
    Host& host = currentHost();
    if (messageHook_) {
        // Calling a copy keeps the function alive if the hook replaces itself through OnMessage.
        // An answer of -1 lets the message continue; any other value becomes the result.
        MessageHook hook = messageHook_;
        LResult answer = hook(*this, message, w, l);
        if (answer != -1) return answer;
    }
    switch (message) {
    case WM_DESTROY: {
        // Detach clears the window and the old procedure, so both are saved first; the old
        // procedure then sees the message after the controls have been torn down.
        WindowId window = window_;
        korvana::WindowProc old = oldProc_;
        Detach();
        return old ? old(window, message, w, l) : 0;
    }
    case WM_SIZE:
        OnSize();
        break;
    case WM_KEYDOWN:
        OnKeyDown(w, l);
        break;
    case WM_SYSKEYDOWN:
        OnSysKey(w);
        break;
    case WM_TIMER:
        OnTimer(w);
        break;
    case WM_ACTIVATE:
        // The release may never arrive once the window is inactive, so the press is dropped
        // without a click.
        if (w == WA_INACTIVE && pressed_) {
            host.releaseCapture();
            pressed_ = false;
            pressedControl_ = nullptr;
        }
        break;
    case WM_SETTEXT:
        if ((flags_ & CAPTION_TITLE) && titleLabel()) {
            titleLabel()->Caption(l ? reinterpret_cast<const char*>(l) : "");
            return 1;
        }
        break;
    case WM_NCACTIVATE:
        return 1;
    case WM_NCCALCSIZE:
        if (w == 1) return 1;
        break;
    case WM_PAINT:
        presentAll();
        return 0;
    case WM_CLOSE:
        // The effect needs a visible window, so it plays before hiding. The message then goes on
        // to the previous procedure.
        playCloseEffect();
        host.show(window_, false);
        break;
    case WM_SETCURSOR: {
        std::optional<CursorKind> cursor = hot_ ? hot_->Cursor() : std::nullopt;
        host.setCursor(cursor.value_or(defaultCursor_));
        return 1;
    }
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MinMaxInfo*>(l);
        Rect area = host.workArea();
        // Reaches 7 units past the work area on each side: an area of 1920 by 1040 at 0,0 gives
        // -7,-7 and 1934 by 1054.
        info->maximized = {area.x - 7, area.y - 7, area.w + 14, area.h + 14};
        if (flags_) {
            int buttons = static_cast<int>(captionButtons().size());
            // The 11 is what the close button has over the other buttons' 28. Three buttons
            // including close need 3 * 28 + 11 + 35 + 1 = 131.
            info->minTrackWidth = buttons * 28 + ((flags_ & CAPTION_CLOSE) ? 11 : 0) + 35 + 1;
            info->minTrackHeight = 40;
        } else {
            info->minTrackWidth = 21;
            info->minTrackHeight = 20;
        }
        return 0;
    }
    case WM_KEYUP:
    case WM_CHAR:
    case WM_IME_COMPOSITION:
    case WM_COMMAND:
        // The focused control gets the message first, and the previous procedure still receives it
        // afterwards.
        if (focused_) focused_->SendEvent(message, w, l);
        break;
    case WM_MOUSEWHEEL: {
        // The wheel scrolls what lies under the pointer (a control, not its own scroll bar),
        // without a click first.
        Ex_Control* target = hitTest(static_cast<float>(pointX(l)), static_cast<float>(pointY(l)));
        while (target && target->Parent()) target = target->Parent();
        // Over an empty spot the wheel goes to the focused control instead.
        if (!target) target = focused_;
        if (target) target->SendEvent(message, w, l);
        break;
    }
    case WM_MOUSEMOVE:
        if (!tracking_) tracking_ = true;
        OnMouse(message, w, l);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        OnMouse(message, w, l);
        break;
    case WM_LBUTTONDBLCLK:
        // Sent again as a press with the marker in wParam, so a double click takes the same route
        // as a press, message hook included.
        host.sendMessage(window_, WM_LBUTTONDOWN, kDoubleClickMarker, l);
        return 0;
    case WM_MOUSELEAVE:
        if (pressed_) break;  // a captured press keeps its control until the button comes up
        tracking_ = false;
        ShowTooltipFor(nullptr, "");
        host.releaseCapture();
        if (hot_) {
            // hot_ is cleared before the event goes out, so a handler already sees no hot control;
            // the local keeps the pointer for the hook.
            Ex_Control* hot = std::exchange(hot_, nullptr);
            hot->SendEvent(EV_MOUSE_LEAVE, 0, 0);
            if (mouseLeaveHook_) mouseLeaveHook_(*this, hot, 0, 0, hot->kind());
        }
        break;
    case TM_SET_FOCUS:
        SetFocus(Ex_Control::fromHandle(static_cast<ControlHandle>(l)), true);
        break;
    case TM_ACCELERATOR:
        return RegisterAccelerator(Ex_Control::fromHandle(w), static_cast<unsigned>(l)) ? 1 : 0;
    case TM_PUSH_LAYERED:
        presentAll();
        break;
    case TM_REPAINT:
        if (Ex_Control* control = Ex_Control::fromHandle(static_cast<ControlHandle>(l)))
            control->SendEvent(EV_PAINT, 0, 0);
        break;
    case TM_INVALIDATE: {
        RectF rect;
        // A rectangle passed by pointer must stay valid during the call. With lParam 0 the message
        // takes the oldest queued rectangle, one per message, and an empty queue, as after Detach,
        // is ignored.
        if (l) {
            rect = *reinterpret_cast<const RectF*>(l);
        } else {
            if (postedRects_.empty()) return 0;
            rect = postedRects_.front();
            postedRects_.pop_front();
        }
        InvalidateRect(rect, static_cast<int>(w));
        return 0;
    }
    case TM_MOVED: {
        Ex_Control* control = Ex_Control::fromHandle(w);
        if (!control) return 0;
        control->SendEvent(EV_MOVED, 0, 0);
        // Both places are composed: the old one to uncover what lay beneath, the new one to show
        // the control.
        if (!busy_ && l == 1) {
            ComposeRect(control->oldRect());
            ComposeRect(control->rect());
        }
        return 0;
    }
    case TM_NOTIFY_A:
    case TM_NOTIFY_B:
        if (Ex_Control* control = Ex_Control::fromHandle(static_cast<ControlHandle>(l)))
            control->SendEvent(message, 0, static_cast<LParam>(w));
        return 0;
    default:
        break;
    }
    // A handler above may have detached the window, leaving no window or old procedure to pass the
    // message to.
    if (!attached()) return 0;
    return callOld(message, w, l);
}

void Ex_Window::OnSize() {
    Host& host = currentHost();
    // Minimizing keeps the old size and buffers, so restoring to that same size costs no rebuild.
    if (host.isMinimized(window_)) return;
    Rect rect = host.windowRect(window_);
    if (rect.w == clientW_ && rect.h == clientH_) return;
    clientW_ = rect.w;
    clientH_ = rect.h;
    // The buffers of the new size first: a hook that moves controls composes them at once.
    createBuffers();
    SetBackground(std::nullopt, themeColour_, 0);
    if (sizeHook_) sizeHook_(*this, clientW_, clientH_);
}

// A control has at most one accelerator: the earlier entry is removed first, and character 0 just
// removes it. Only a null control gives false.
bool Ex_Window::RegisterAccelerator(Ex_Control* control, unsigned character) {
    if (!control) return false;
    std::erase_if(accelerators_, [control](const auto& a) { return a.first == control; });
    if (character) accelerators_.emplace_back(control, character);
    return true;
}

// The identifier tells the timers apart: the object's address is the window fade, the address plus
// one the tooltip, and anything else is tried as a control handle.
void Ex_Window::OnTimer(WParam id) {
    if (id == self()) {
        windowFadeTick();
        return;
    }
    if (id == tooltipTimer()) {
        // Killed first so that the delay fires once. If the control was forgotten in the meantime,
        // the empty text removes the tip.
        currentHost().killTimer(window_, id);
        showTooltipWindow(tooltipControl_ ? tooltip_ : std::string());
        return;
    }
    if (Ex_Control* control = Ex_Control::fromHandle(id)) control->SendEvent(EV_TIMER, id, 0);
}

// Reads when called without a value; otherwise stores it and returns the new one. The three
// accessors below work the same way, and none of them redraws.
bool Ex_Window::DragByClient(std::optional<bool> value) {
    if (value) dragByClient_ = *value;
    return dragByClient_;
}

int Ex_Window::FrameStyle(std::optional<int> value) {
    if (value) frameStyle_ = *value;
    return frameStyle_;
}

Argb Ex_Window::ShadowColour(std::optional<Argb> value) {
    if (value) shadowColour_ = *value;
    return shadowColour_;
}

CursorKind Ex_Window::DefaultCursor(std::optional<CursorKind> value) {
    if (value) defaultCursor_ = *value;
    return defaultCursor_;
}

void Ex_Window::ShowTooltipFor(Ex_Control* control, const std::string& text) {
    // Empty text counts as no control, which takes the tip away at once. Otherwise each call
    // restarts the 400 ms delay, unless a tip is already on screen.
    tooltipControl_ = text.empty() ? nullptr : control;
    tooltip_ = text;
    Host& host = currentHost();
    host.killTimer(window_, tooltipTimer());
    // A tip already showing follows at once; a new one waits for the mouse to rest.
    if (!tooltipControl_ || (tooltipWindow_ && host.isWindow(tooltipWindow_)))
        showTooltipWindow(tooltipControl_ ? tooltip_ : std::string());
    else
        host.setTimer(window_, tooltipTimer(), kTooltipDelayMs);
}

}  // namespace korvana
