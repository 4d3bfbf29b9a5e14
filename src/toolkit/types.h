#pragma once
// The toolkit's shared vocabulary: handles, event and message codes, kind codes, hooks.
#include <cstdint>
#include <functional>

#include "platform/gfx/gfx.h"
#include "platform/host/host.h"

namespace korvana {

// Identifies a control or window object for as long as it lives (its address).
using ControlHandle = std::uintptr_t;

class Ex_Control;
class Ex_Window;

// EV_LOST_FOCUS carries the control that takes the focus as lParam, and this wParam when a press
// moved it.
inline constexpr unsigned kFocusByMouse = 1;
// Events sent to controls (besides raw WM_* codes).
inline constexpr unsigned EV_CREATE = 1, EV_DESTROY = 2, EV_PAINT = 15, EV_TIMER = 275,
                          EV_GOT_FOCUS = 10240, EV_LOST_FOCUS = 10241, EV_MOUSE_ENTER = 10242,
                          EV_MOUSE_LEAVE = 10243, EV_CLICK = 10244, EV_RESIZED = 10245,
                          EV_HIDDEN = 10246, EV_SHOWN = 10247, EV_COMPOSE = 10248,
                          EV_MENU_NOTICE = 10249, EV_PRESS_QUERY = 10250,
                          EV_DISABLED_CHANGED = 10254, EV_MOVED = 10257,
                          EV_NOTIFY_A = 10258, EV_NOTIFY_B = 10259, EV_FOCUS_QUERY = 10260,
                          EV_ALPHA_CHANGED = 10261, EV_FULL_REPAINT = 10262;

// Messages the toolkit sends or posts to its own windows.
inline constexpr unsigned TM_SET_FOCUS = 10240, TM_ACCELERATOR = 10251, TM_PUSH_LAYERED = 10253,
                          TM_REPAINT = 10255, TM_INVALIDATE = 10256, TM_MOVED = 10257,
                          TM_NOTIFY_A = 10258, TM_NOTIFY_B = 10259;

// The double-click marker in wParam of a press.
inline constexpr WParam kDoubleClickMarker = 10086;

// Control kind codes.
inline constexpr int KIND_CAPTION_BUTTON = 1, KIND_BUTTON = 2, KIND_LABEL = 3,
                     KIND_PICTURE_BOX = 4, KIND_LIST_VIEW = 8, KIND_EDIT = 9,
                     KIND_CHECK_BOX = 10, KIND_PROGRESS_BAR = 12, KIND_COMBO_BOX = 15,
                     KIND_SCROLL_BAR = 19, KIND_MENU_ITEM = 20;

// Caption and frame flags of a window.
inline constexpr int CAPTION_ICON = 1, CAPTION_TITLE = 2, CAPTION_CLOSE = 4, CAPTION_MAXIMIZE = 8,
                     CAPTION_MINIMIZE = 16, CAPTION_AUTO = 1024;

// Handler of a hooked event: (control, event, wParam, lParam). Its result is ignored.
using EventHandler = std::function<void(Ex_Control& control, unsigned event, WParam w, LParam l)>;

// What a control gets with EV_COMPOSE: it may draw itself and answer more than 0.
struct ComposeContext {
    Graphics* graphics;
    const Bitmap* bitmap;
    const Bitmap* snapshot;
    RectF rect;
};

inline bool overlaps(const RectF& a, const RectF& b) {
    constexpr float tolerance = 1e-7f;
    return a.x < b.x + b.w - tolerance && b.x < a.x + a.w - tolerance &&
           a.y < b.y + b.h - tolerance && b.y < a.y + a.h - tolerance;
}
inline bool containsPoint(const RectF& r, float x, float y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

}  // namespace korvana
