#include "toolkit/control.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "toolkit/window.h"

namespace korvana {

namespace {
// A handle is the object's address, so membership in this set is what shows that it may be cast
// back to a control.
std::unordered_set<ControlHandle>& liveControls() {
    static std::unordered_set<ControlHandle> live;
    return live;
}
}  // namespace

Ex_Control::Ex_Control() = default;

// In a base destructor virtual calls stop at Ex_Control, so a derived OnEvent does not see the
// EV_DESTROY sent from here. A kind that must act on it needs Destroy to run earlier.
Ex_Control::~Ex_Control() {
    if (initialized()) {
        Destroy();
        Unlink();
    }
}

Ex_Control* Ex_Control::fromHandle(ControlHandle handle) {
    return liveControls().count(handle) ? reinterpret_cast<Ex_Control*>(handle) : nullptr;
}

WindowId Ex_Control::WindowHandle() const { return window_; }

// Overwrites both sibling links, so the control must not be in a list when this is called. The end
// of the list is the top of the z-order.
void Ex_Control::linkAsLast(Ex_Control** first, Ex_Control** last) {
    previous_ = *last;
    next_ = nullptr;
    if (*last) (*last)->next_ = this;
    else *first = this;
    *last = this;
}

ControlHandle Ex_Control::InitControl(ParentRef parent, RectF rect, int kind, std::optional<bool> visible,
                                      std::optional<bool> pressable, std::optional<CursorKind> cursor,
                                      std::optional<int> fadeInterval) {
    // A parent control passes on its own window. One that was not initialised has no owner, so
    // creation fails with 0 before this control's state is touched.
    Ex_Window* window = parent.window ? parent.window : parent.control ? parent.control->owner_ : nullptr;
    if (!window || !window->attached()) return 0;
    if (parent.control && parent.control->owner_ != window) return 0;
    if (initialized()) {  // creating again re-initialises
        Destroy();
        Unlink();
    }
    owner_ = window;
    window_ = window->window();
    parent_ = parent.control;
    // SendEvent does nothing while self_ is 0, so the handle has to be set before the events
    // below.
    self_ = reinterpret_cast<ControlHandle>(this);
    liveControls().insert(self_);
    rect_ = rect;
    oldRect_ = rect;
    kind_ = kind;
    visible_ = visible.value_or(true);
    pressable_ = pressable.value_or(true);
    cursor_ = cursor;
    fadeInterval_ = fadeInterval.value_or(0);
    disabled_ = false;
    alpha_ = 255;
    fadeAlpha_ = 255;
    if (parent_) linkAsLast(&parent_->firstChild_, &parent_->lastChild_);
    else linkAsLast(&window->firstControl_, &window->lastControl_);
    // The bitmap comes before the events because their handlers may already paint.
    recreateBitmap();
    SendEvent(EV_CREATE, 0, 0);
    if (visible_) SendEvent(EV_PAINT, 0, 0);
    return self_;
}

// A hidden control gets its picture when it is first painted shown: the controls of pages never
// opened cost no memory.
void Ex_Control::recreateBitmap() {
    graphics_.reset();
    bitmap_ = Bitmap();
    if (visible_) makeBitmap();
}

void Ex_Control::makeBitmap() {
    bitmap_ = Bitmap(static_cast<int>(std::lround(rect_.w)), static_cast<int>(std::lround(rect_.h)), owner_->scale());
    if (!bitmap_.empty()) graphics_ = std::make_unique<Graphics>(bitmap_);
}

// A null parent makes the control top-level in its window. owner_ and window_ stay as they are, so
// the new parent must belong to the same window, and it must not be a descendant or the tree would
// form a loop.
void Ex_Control::SetParent(Ex_Control* parent) {
    if (!initialized() || parent == this) return;
    Unlink();
    parent_ = parent;
    if (parent_) linkAsLast(&parent_->firstChild_, &parent_->lastChild_);
    else linkAsLast(&owner_->firstControl_, &owner_->lastControl_);
    Invalidate();
}

void Ex_Control::Destroy() {
    if (!initialized()) return;
    // Sent first, while the hooks, rectangle and bitmap still exist for the handlers.
    SendEvent(EV_DESTROY, 0, 0);
    if (WindowId window = window_; currentHost().isWindow(window)) currentHost().killTimer(window, self_);
    if (owner_) owner_->forgetControl(this);
    graphics_.reset();
    bitmap_ = Bitmap();
    fadeSnapshot_.reset();
    hooks_.clear();
    rect_ = {};
    tooltipText_.clear();
    tag_.clear();
    // self_ stays set, so initialized() remains true until Unlink finds the handle missing from
    // the live set and clears it.
    liveControls().erase(self_);
}

void Ex_Control::Unlink() {
    Ex_Control** first;
    Ex_Control** last;
    if (parent_) {
        first = &parent_->firstChild_;
        last = &parent_->lastChild_;
    } else if (owner_) {
        first = &owner_->firstControl_;
        last = &owner_->lastControl_;
    } else {
        return;
    }
    if (previous_) previous_->next_ = next_;
    if (next_) next_->previous_ = previous_;
    if (*first == this) *first = next_;
    if (*last == this) *last = previous_;
    previous_ = next_ = nullptr;
    // Only a destroyed control forgets its identity. SetParent and SetZOrder unlink live controls
    // and still need owner_ and parent_ afterwards.
    if (!liveControls().count(self_)) {
        self_ = 0;
        owner_ = nullptr;
        parent_ = nullptr;
        window_ = 0;
    }
}

RectF Ex_Control::Rect(std::optional<RectF> rect) {
    if (rect) Move(rect->x, rect->y, rect->w, rect->h);
    return rect_;
}

bool Ex_Control::Visible(std::optional<bool> value) {
    if (value && *value != visible_ && initialized()) {
        visible_ = *value;
        SendEvent(visible_ ? EV_SHOWN : EV_HIDDEN, 0, 0);
        if (visible_) SendEvent(EV_PAINT, 0, 0);
        Invalidate();
    }
    return visible_;
}

bool Ex_Control::Disabled(std::optional<bool> value) {
    if (!value || *value == disabled_ || !initialized()) return disabled_;
    disabled_ = *value;
    // Enabling drops focus and hover just as disabling does. The window's fields are cleared
    // before the event, so the handler already finds the focus gone.
    if (owner_->focused_ == this) {
        owner_->focused_ = nullptr;
        owner_->keyboardFocus_ = nullptr;
        SendEvent(EV_LOST_FOCUS, 0, 0);
    }
    SendEvent(EV_MOUSE_LEAVE, 0, 0);
    if (owner_->hot_ == this) owner_->hot_ = nullptr;
    // An answer of -1 means the kind did not handle the change, so it is shown by opacity: 200
    // becomes 100 when disabled and 200 again when enabled. The clamp matters if alpha was raised
    // meanwhile, as 200 would double to 400.
    if (SendEvent(EV_DISABLED_CHANGED, 0, disabled_) == -1) {
        alpha_ = static_cast<int>(alpha_ * (disabled_ ? 0.5 : 2.0));
        alpha_ = std::clamp(alpha_, 0, 255);
        fadeAlpha_ = std::min(fadeAlpha_, alpha_);
        if (!disabled_) fadeAlpha_ = alpha_;
    }
    Invalidate();
    return disabled_;
}

bool Ex_Control::Pressable(std::optional<bool> value) {
    if (value) pressable_ = *value;
    return pressable_;
}

// A kind may decide for itself by answering EV_FOCUS_QUERY, where 1 means focused; -1 leaves it to
// the window's record.
bool Ex_Control::IsFocused() {
    LResult answer = SendEvent(EV_FOCUS_QUERY, 0, 0);
    if (answer != -1) return answer == 1;
    return owner_ && owner_->focused_ == this;
}

void Ex_Control::Redraw() {
    if (initialized()) currentHost().postMessage(window_, TM_REPAINT, 0, static_cast<LParam>(self_));
}

void Ex_Control::Invalidate() {
    if (!initialized()) return;
    owner_->postedRects_.push_back(rect_);
    currentHost().postMessage(window_, TM_INVALIDATE, 0, 0);
}

// Size is unchanged, so descendants need neither a new bitmap nor a resize event.
void Ex_Control::moveBy(float dx, float dy) {
    rect_.x += dx;
    rect_.y += dy;
    for (Ex_Control* child = firstChild_; child; child = child->next_) child->moveBy(dx, dy);
}

// Omitted values keep the current ones. Moving x from 10 to 25 takes a child at 14 to 29, but
// children are not resized.
void Ex_Control::Move(std::optional<float> x, std::optional<float> y, std::optional<float> w,
                      std::optional<float> h, std::optional<bool> redraw) {
    if (!initialized()) return;
    RectF target{x.value_or(rect_.x), y.value_or(rect_.y), w.value_or(rect_.w), h.value_or(rect_.h)};
    oldRect_ = rect_;
    float dx = target.x - rect_.x, dy = target.y - rect_.y;
    for (Ex_Control* child = firstChild_; child; child = child->next_) child->moveBy(dx, dy);
    rect_ = target;
    if (target.w != oldRect_.w || target.h != oldRect_.h) {
        recreateBitmap();
        // Follows recreateBitmap so that a handler draws into a bitmap of the new size.
        SendEvent(EV_RESIZED, static_cast<WParam>(std::lround(target.w)), std::lround(target.h));
        SendEvent(EV_PAINT, 0, 0);
    }
    bool copy = visible_ && redraw.value_or(true);
    currentHost().sendMessage(window_, TM_MOVED, self_, copy ? 1 : 0);
}

std::string Ex_Control::TooltipText(std::optional<std::string> text, bool showNow) {
    if (text) {
        tooltipText_ = *text;
        if (showNow) ShowTooltip(tooltipText_);
    }
    return tooltipText_;
}

void Ex_Control::ShowTooltip(const std::string& text) {
    if (owner_) owner_->ShowTooltipFor(this, text);
}

// Keeps one handler for each event code; a later one replaces the earlier.
void Ex_Control::HookEvent(unsigned event, EventHandler handler) {
    for (auto& [code, existing] : hooks_) {
        if (code == event) {
            existing = std::move(handler);
            return;
        }
    }
    hooks_.emplace_back(event, std::move(handler));
}

int Ex_Control::Alpha(std::optional<int> value, bool redraw) {
    if (value) {
        alpha_ = std::clamp(*value, 0, 255);
        fadeAlpha_ = alpha_;
        SendEvent(EV_ALPHA_CHANGED, 0, alpha_);
        if (redraw) Invalidate();
    }
    return alpha_;
}

int Ex_Control::FadeAlpha(std::optional<int> value) {
    if (value) {
        // A fade cannot pass alpha_. Reaching it, or having animation switched off in the window,
        // ends the fade and releases the old picture.
        fadeAlpha_ = std::clamp(*value, 0, alpha_);
        if (owner_ && !owner_->animate()) fadeAlpha_ = alpha_;
        if (fadeAlpha_ >= alpha_) {
            if (initialized()) currentHost().killTimer(window_, self_);
            fadeSnapshot_.reset();
        }
    }
    return fadeAlpha_;
}

int Ex_Control::FadeInterval(std::optional<int> value) {
    if (value) fadeInterval_ = *value;
    return fadeInterval_;
}

void Ex_Control::fadeTick() {
    // With alpha at 255 a fade from 0 takes five ticks: 51, 102, 153, 204, 255.
    FadeAlpha(fadeAlpha_ + 51);
    Invalidate();
}

LResult Ex_Control::SendEvent(unsigned event, WParam w, LParam l) {
    if (!initialized()) return 0;
    // A local copy is needed because OnEvent may delete the object, after which self_ could not be
    // read.
    ControlHandle self = self_;
    LResult answer = OnEvent(event, w, l);
    if (!fromHandle(self)) return answer;  // the control went away while handling the event
    for (auto& [code, handler] : hooks_) {
        if (code != event) continue;
        EventHandler call = handler;  // the handler may replace itself
        call(*this, event, w, l);
        // The handler may have changed hooks_, which would invalidate the loop's iterators, so the
        // loop must end here.
        break;
    }
    return answer;
}

LResult Ex_Control::OnEvent(unsigned event, WParam, LParam) {
    if (event == EV_TIMER) fadeTick();
    return -1;
}

std::optional<CursorKind> Ex_Control::Cursor(std::optional<CursorKind> cursor) {
    if (cursor) cursor_ = cursor;
    return cursor_;
}

std::string Ex_Control::Tag(std::optional<std::string> value) {
    if (value) tag_ = *value;
    return tag_;
}

int Ex_Control::Left(std::optional<int> value) {
    if (value) Move(static_cast<float>(*value), std::nullopt);
    return static_cast<int>(std::lround(rect_.x));
}
int Ex_Control::Top(std::optional<int> value) {
    if (value) Move(std::nullopt, static_cast<float>(*value));
    return static_cast<int>(std::lround(rect_.y));
}
int Ex_Control::Width(std::optional<int> value) {
    if (value) Move(std::nullopt, std::nullopt, static_cast<float>(*value));
    return static_cast<int>(std::lround(rect_.w));
}
int Ex_Control::Height(std::optional<int> value) {
    if (value) Move(std::nullopt, std::nullopt, std::nullopt, static_cast<float>(*value));
    return static_cast<int>(std::lround(rect_.h));
}

void Ex_Control::SetZOrder(int position, bool redraw) {
    if (!initialized()) return;
    Unlink();
    // Position 2 puts the control at the front of the list, beneath its siblings; other values put
    // it on top.
    Ex_Control** first = parent_ ? &parent_->firstChild_ : &owner_->firstControl_;
    Ex_Control** last = parent_ ? &parent_->lastChild_ : &owner_->lastControl_;
    if (position == 2) {
        next_ = *first;
        previous_ = nullptr;
        if (*first) (*first)->previous_ = this;
        else *last = this;
        *first = this;
    } else {
        linkAsLast(first, last);
    }
    if (redraw) Invalidate();
}

Graphics* Ex_Control::BeginPaint() {
    if (!visible_) return nullptr;  // painted whole again when shown
    if (!graphics_) makeBitmap();
    if (!graphics_) return nullptr;
    fadeSnapshot_.reset();
    if (!owner_->busy() && fadeInterval_ > 0) {
        currentHost().killTimer(window_, self_);
        if (fadeAlpha_ != alpha_) fadeSnapshot_ = bitmap_;
    }
    graphics_->resetClip();
    graphics_->clear(0);
    return graphics_.get();
}

// Call only after BeginPaint returned a Graphics, as graphics_ is used unchecked.
void Ex_Control::EndPaint() {
    if (!initialized()) return;
    graphics_->resetClip();
    currentHost().sendMessage(window_, TM_INVALIDATE, 0, reinterpret_cast<LParam>(&rect_));
    if (fadeInterval_ > 0 && fadeAlpha_ < alpha_ && !owner_->busy())
        currentHost().setTimer(window_, self_, static_cast<unsigned>(fadeInterval_));
}

}  // namespace korvana
