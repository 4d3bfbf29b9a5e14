/*
 * Draws a caption button from a strip of sprite cells and turns clicks into window messages. Mouse
 * events choose a state (0 normal, 1 hover, 2 pressed) and a starting alpha, and painting picks
 * the cell from the code, the state and whether the window is maximised. Codes other than 4, 8 and
 * 16 are drawn but send no message of their own.
 */
#include "toolkit/caption_button.h"

#include "toolkit/toolkit.h"
#include "toolkit/window.h"

namespace korvana {

namespace {
// Sprite x of the normal cell per code; hover and pressed follow at one cell width each.
float cellX(int code, int state, bool maximized) {
    // Code 4 has cells 40 apart and the others 29, three to a group: code 16 pressed is 294 + 2 *
    // 29 = 352. Code 8 moves on one group, from 120 to 207, while the window is maximised.
    switch (code) {
    case 4: return static_cast<float>(state * 40);
    case 8: return static_cast<float>((maximized ? 207 : 120) + state * 29);
    case 16: return static_cast<float>(294 + state * 29);
    case 32: return static_cast<float>(381 + state * 29);
    case 64: return static_cast<float>(468 + state * 29);
    case 128: return static_cast<float>(555 + state * 29);
    default: return static_cast<float>(642 + state * 29);
    }
}
}  // namespace

ControlHandle Ex_CaptionButton::Create(ParentRef parent, float x, float y, float w, float h, int code,
                                       std::optional<bool> visible) {
    code_ = code;
    state_ = 0;
    return InitControl(parent, {x, y, w, h}, KIND_CAPTION_BUTTON, visible, false, std::nullopt, 60);
}

void Ex_CaptionButton::Paint(int state, int startAlpha) {
    if (!initialized()) return;
    state_ = state;
    FadeAlpha(owner()->busy() ? 255 : startAlpha);
    Graphics* g = BeginPaint();
    if (!g) return;
    // One less than the distance between cells, so the column dividing them is not drawn.
    float width = code_ == 4 ? 39 : 28;
    // Asked at each paint, so the button needs no record of the window's size state.
    bool maximized = currentHost().isMaximized(WindowHandle());
    DrawImagePart(*g, captionSprite(), {0, 0, width, 19}, {cellX(code_, state, maximized), 2, width, 19});
    EndPaint();
}

LResult Ex_CaptionButton::OnEvent(unsigned event, WParam w, LParam l) {
    Host& host = currentHost();
    switch (event) {
    case EV_PAINT:
    case EV_FULL_REPAINT: Paint(0, 0); break;
    case EV_TIMER: fadeTick(); break;
    case EV_PRESS_QUERY: return 1;
    case EV_MOUSE_ENTER: Paint(1, 102); break;
    case EV_MOUSE_LEAVE: Paint(0, 0); break;
    case WM_LBUTTONDOWN: Paint(2, 153); break;
    case WM_LBUTTONUP: Paint(1, 153); break;
    case EV_CLICK:
        if (disabled()) break;
        // Posted rather than sent, so this click is finished before the window handles the close,
        // which may destroy this button.
        if (code_ == 4) host.postMessage(WindowHandle(), WM_CLOSE, 0, 0);
        else if (code_ == 8)
            host.sendMessage(WindowHandle(), WM_SYSCOMMAND, host.isMaximized(WindowHandle()) ? SC_RESTORE : SC_MAXIMIZE, 0);
        else if (code_ == 16 && !host.isMinimized(WindowHandle()))
            host.sendMessage(WindowHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        break;
    default: break;
    }
    (void)w;
    (void)l;
    return -1;
}

}  // namespace korvana
