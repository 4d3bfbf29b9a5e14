// The animated show and close effects, and the tooltip window.
#include <algorithm>
#include <utility>
#include <cmath>
#include <optional>

#include "toolkit/toolkit.h"
#include "toolkit/window.h"

namespace korvana {

namespace {
constexpr int kTooltipOffsetX = 12, kTooltipOffsetY = 20;  // clear of the arrow cursor
}  // namespace

// Frames are numbered from 1 to count and go to the window one by one. With drawn set they share
// one buffer, cleared before each; otherwise the callback gets a null Graphics and compose_ itself
// is presented. An empty bitmap ends the call before the first frame.
void Ex_Window::playFrames(int count, const std::function<void(Graphics*, int frame, int& pauseMs)>& frame,
                           const std::function<void()>& afterFirstFrame, bool drawn) {
    Host& host = currentHost();
    std::optional<Bitmap> buffer;
    if (drawn) buffer.emplace(clientW_, clientH_, scale_);
    if (buffer ? buffer->empty() : compose_.empty()) return;
    bool firstFrameHeld = false;
    for (int j = 1; j <= count && attached(); ++j) {
        int pause = 0;
        if (buffer) {
            Graphics g(*buffer);
            g.clear(0);
            frame(&g, j, pause);
        } else {
            frame(nullptr, j, pause);
        }
        presentPixels(buffer ? *buffer : compose_, window_);
        // The callback runs once, after the first frame that has a pause, or after the last one if
        // none had. In ShowAnimated frame 1 has alpha 0 and so no pause, which puts the callback
        // after frame 2; a duration of 5 gives 5 / 10 = 0 everywhere and puts it after frame 10.
        if (afterFirstFrame && !firstFrameHeld && (pause > 0 || j == count)) {
            firstFrameHeld = true;
            afterFirstFrame();
        }
        // Messages are handled between frames, so the loop asks attached() again before the next
        // one.
        host.processPending();
        if (pause > 0) host.delay(static_cast<unsigned>(pause));
    }
}

void Ex_Window::ShowAnimated(int effect, std::optional<int> durationMs, const std::function<void()>& afterFirstFrame) {
    Host& host = currentHost();
    host.processPending();
    if (!attached()) return;
    if (effect == 0) {
        host.show(window_, true);
        presentAll();
        if (afterFirstFrame) afterFirstFrame();
        return;
    }
    const float W = static_cast<float>(clientW_), H = static_cast<float>(clientH_);
    const int duration = durationMs.value_or(200);
    // While this is set ComposeRect does nothing and InvalidateRect puts its rectangles aside, so
    // compose_ stays the same picture for the whole effect.
    busy_ = true;
    // Shown before the frames run, because presentPixels skips a window that is not visible.
    host.show(window_, true);
    // The screen shows no per-pixel alpha (presenting straightens it), so a fade's frames are the
    // composition itself under the window's opacity: none is drawn.
    const bool fade = effect == 1;
    playFrames(10, [&](Graphics* g, int j, int& pause) {
        // Runs from 0 at frame 1 to 225 at frame 10, so full opacity comes from the setOpacity
        // call after the loop.
        int alpha = (j - 1) * 25;
        host.setOpacity(window_, alpha / 255.0f);
        if (effect == 7) {
            // The picture grows to full size: at W = 500, frame 1 leaves 45 on either side and
            // draws 410 wide, and frame 10 leaves nothing.
            float dx = (10 - j) * W / 100, dy = (10 - j) * H / 100;
            g->drawBitmap(compose_, {dx, dy, W - 2 * dx, H - 2 * dy}, alpha);
            pause = 11 - j;
        } else if (fade) {
            pause = duration / 10;
        } else {
            // slide in from the left
            g->drawBitmap(compose_, {-(10 - j) * W / 20, 0, W, H}, alpha);
            pause = duration / 10;
        }
        if (alpha == 0) pause = 0;  // nothing of this frame shows: it is not held on the screen
    }, afterFirstFrame, !fade);
    if (!attached()) return;
    host.setOpacity(window_, 1.0f);
    // Must come before presentAll: it composes the rectangles put aside during the effect without
    // presenting them, and one present then shows them together.
    endBusy();
    presentAll();
}

// Plays the effect on the finished composition and leaves the window at the opacity of the last
// frame: 15 / 255 for effect 2, whose alpha is 255 - 12 * 20, and 0 for the others, at 255 - 17 *
// 15.
void Ex_Window::playCloseEffect() {
    if (closeEffect_ == 0 || compose_.empty()) return;
    Host& host = currentHost();
    const float W = static_cast<float>(clientW_), H = static_cast<float>(clientH_);
    busy_ = true;
    int counter = 0;
    const int frames = closeEffect_ == 2 ? 20 : 15;
    playFrames(frames, [&](Graphics* g, int j, int& pause) {
        int alpha = 0;
        if (closeEffect_ == 2) {
            alpha = std::max(0, 255 - 12 * j);
            float grow = 1.5f * j;
            // Effect 2 swells for frames 1 to 3, up to 4.5 wider, then shrinks by 2 a frame. Frame
            // 4 has counter 2 and draws W + 8 at -4; frame 20 has counter 34 and draws W - 24 at
            // 12.
            if (grow <= 5) {
                g->drawBitmap(compose_, {-0.75f * j, -0.75f * j, W + grow, H + grow}, alpha);
            } else {
                counter += 2;
                float c = static_cast<float>(counter);
                g->drawBitmap(compose_, {c / 2 - 5, c / 2 - 5, W + 10 - c, H + 10 - c}, alpha);
            }
            pause = std::max(16 - j, 10);
        } else if (closeEffect_ == 7) {
            alpha = std::max(0, 255 - 17 * j);
            float dx = (j - 1) * W / 150, dy = (j - 1) * H / 150;
            g->drawBitmap(compose_, {dx, dy, W - 2 * dx, H - 2 * dy}, alpha);
            pause = std::max(13 - j, 1);
        } else {
            alpha = std::max(0, 255 - 17 * j);
            // Effect 1 also comes here, with a null g because playFrames was told not to draw.
            if (g) g->drawBitmap(compose_, {-j * W / 30, 0, W, H}, alpha);  // slides out to the left
            pause = 10;
        }
        host.setOpacity(window_, alpha / 255.0f);
    }, {}, closeEffect_ != 1);  // 1 fades: the composition under the window's opacity
    busy_ = false;
}

void Ex_Window::showTooltipWindow(const std::string& text) {
    Host& host = currentHost();
    if (text.empty() || !tooltipControl_) {
        // The member is zeroed before destroyWindow runs, so nothing reached from that call finds
        // the old id here.
        if (tooltipWindow_) host.destroyWindow(std::exchange(tooltipWindow_, 0));
        return;
    }
    const Font& font = DefaultFont();
    // Measured at the scale it is drawn at: glyphs at 2x are not exactly twice those at 1x.
    Bitmap scratch(1, 1, scale_);
    RectF size;
    {
        Graphics g(scratch);
        size = g.measureString(text, font, {0, 0, 1024, 0}, nullptr);
    }
    // The margins match the text rectangle below, which starts at (5, 3) and is 10 narrower and 6
    // lower than the tip. A measured width of 80.3 gives 92, leaving 82 for the text.
    int w = static_cast<int>(std::ceil(size.w)) + 11, h = static_cast<int>(std::ceil(size.h)) + 6;
    // Below and right of the pointer, as far as the screen allows.
    const Rect at = host.windowRect(window_), area = host.workArea();
    Rect place{at.x + mouseX_ + kTooltipOffsetX, at.y + mouseY_ + kTooltipOffsetY, w, h};
    if (place.x + w > area.x + area.w) place.x = area.x + area.w - w;
    // Moved above rather than pushed up, which would put the tip under the pointer. With the
    // pointer at 1060, h = 22 and a work area ending at 1080, 1102 is too low and the tip goes to
    // 1034.
    if (place.y + h > area.y + area.h) place.y = at.y + mouseY_ - h - 4;  // above the pointer
    // Done last, so a tip too large for the work area keeps its left and top edges in view.
    place.x = std::max(place.x, area.x);
    place.y = std::max(place.y, area.y);
    // The stored id can outlast its window, so the host is asked before the window is reused.
    if (!tooltipWindow_ || !host.isWindow(tooltipWindow_)) {
        WindowSetup setup;
        setup.title = "tooltips_class32";
        setup.rect = place;
        setup.owner = window_;
        setup.popup = setup.tool = setup.topmost = true;
        tooltipWindow_ = host.createWindow(setup);
    } else {
        host.setWindowRect(tooltipWindow_, place);
    }
    Bitmap tip(w, h, scale_);
    {
        Graphics g(tip);
        g.clear(argb(255, 255, 255, 225));
        g.strokeRect({0, 0, static_cast<float>(w - 1), static_cast<float>(h - 1)}, argb(255, 118, 118, 118));
        g.drawString(text, font, argb(255, 0, 0, 0), {5, 3, static_cast<float>(w - 10), static_cast<float>(h - 6)},
                     nullptr);
    }
    host.show(tooltipWindow_, true);
    presentPixels(tip, tooltipWindow_);
}

}  // namespace korvana
