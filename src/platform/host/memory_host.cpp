/*
 * Runs windows without a display: each has a pixel buffer that present() fills and pixel() reads
 * back. Injected input goes into the base class queue and takes the normal path to the window
 * procedures. Time is a counter that stands still until delay(), advance() or a waiting loop moves
 * it, and timers fall due by that counter.
 */
#include "platform/host/memory_host.h"

#include <algorithm>

namespace korvana {

namespace {
// A loop left waiting with nothing scripted ends after this much quiet time (a blinking caret
// would otherwise keep it going for ever).
constexpr std::uint64_t kIdleLimitMs = 60000;
}  // namespace

std::unique_ptr<MemoryHost> createMemoryHost() { return std::make_unique<MemoryHost>(); }

MemoryHost::MemoryHost() = default;

// Buffers are sized in pixels from the layout rectangle and the current scale, and start fully
// transparent. A later change of scale reaches a buffer only with the next nativeRect().
void MemoryHost::nativeCreate(WindowId window, const WindowRecord& record) {
    Screen& screen = screens_[window];
    screen.w = pixelLength(record.rect.w, scale_);
    screen.h = pixelLength(record.rect.h, scale_);
    screen.pixels.assign(static_cast<size_t>(std::max(0, screen.w * screen.h)), 0);
}

void MemoryHost::nativeDestroy(WindowId window) { screens_.erase(window); }

void MemoryHost::nativeRect(WindowId window, const Rect& rect) {
    Screen& screen = screens_[window];
    const int w = pixelLength(rect.w, scale_), h = pixelLength(rect.h, scale_);
    // A move, or a resize that gives the same pixel size, keeps the picture; otherwise the buffer
    // is cleared and needs a new present().
    if (screen.w == w && screen.h == h) return;
    screen.w = w;
    screen.h = h;
    screen.pixels.assign(static_cast<size_t>(std::max(0, w * h)), 0);
}

void MemoryHost::setOpacity(WindowId window, float opacity) {
    auto it = screens_.find(window);
    if (it != screens_.end()) it->second.opacity = opacity;
}

float MemoryHost::opacity(WindowId window) const {
    auto it = screens_.find(window);
    return it == screens_.end() ? 0 : it->second.opacity;
}

void MemoryHost::startTextInput(WindowId window, bool enabled) {
    auto it = screens_.find(window);
    if (it != screens_.end()) it->second.textInput = enabled;
}

bool MemoryHost::textInput(WindowId window) const {
    auto it = screens_.find(window);
    return it != screens_.end() && it->second.textInput;
}

// pixels is the image of the whole window, not of rect alone, and stride counts bytes, hence the
// cast to char before the row is added.
void MemoryHost::present(WindowId window, const std::uint32_t* pixels, int stride,
                         const Rect& rect) {
    auto it = screens_.find(window);
    if (it == screens_.end()) return;
    Screen& screen = it->second;
    ++presents_;
    // Clips to the buffer: x = -5 with w = 20 copies columns 0 to 14 in a window at least 15
    // pixels wide.
    int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    int x1 = std::min(rect.x + rect.w, screen.w), y1 = std::min(rect.y + rect.h, screen.h);
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* row =
            reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(pixels) +
                                                   static_cast<size_t>(y) * stride);
        std::copy(row + x0, row + x1, screen.pixels.begin() + y * screen.w + x0);
    }
}

// Undoes the premultiplied alpha with rounding: alpha 128 and channel 64 give (64 * 255 + 64) /
// 128 = 128. Alpha 0 returns early, as it would divide by zero, and a channel larger than its
// alpha is capped at 255.
std::uint32_t MemoryHost::pixel(WindowId window, int x, int y) const {
    auto it = screens_.find(window);
    if (it == screens_.end()) return 0;
    const Screen& screen = it->second;
    if (x < 0 || y < 0 || x >= screen.w || y >= screen.h) return 0;
    std::uint32_t p = screen.pixels[static_cast<size_t>(y * screen.w + x)];
    std::uint32_t a = p >> 24;
    if (a == 0) return 0;
    auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
}

int MemoryHost::screenWidth(WindowId window) const {
    auto it = screens_.find(window);
    return it == screens_.end() ? 0 : it->second.w;
}

int MemoryHost::screenHeight(WindowId window) const {
    auto it = screens_.find(window);
    return it == screens_.end() ? 0 : it->second.h;
}

std::vector<WindowId> MemoryHost::windowIds() const {
    std::vector<WindowId> ids;
    for (auto& [id, record] : windows_) ids.push_back(id);
    return ids;
}

// The map is ordered and ids only rise, so the last key is the newest window still open.
WindowId MemoryHost::lastWindow() const { return windows_.empty() ? 0 : windows_.rbegin()->first; }

HitArea MemoryHost::hitTest(WindowId window, int x, int y) const {
    const WindowRecord* record = find(window);
    return record && record->hitTest ? record->hitTest(layoutCoordinate(x), layoutCoordinate(y)) : HitArea::Client;
}

// Text goes along in the message, and dispatch() turns it into the l parameter. New input also
// ends the quiet period that waitForInput() measures.
void MemoryHost::inject(WindowId window, unsigned code, WParam w, LParam l, std::string text) {
    Message message;
    message.window = window;
    message.code = code;
    message.w = w;
    message.l = l;
    message.text = std::move(text);
    quietSince_.reset();
    enqueue(std::move(message));
}

LParam MemoryHost::screenPoint(int x, int y) const { return packPoint(layoutCoordinate(x), layoutCoordinate(y)); }

void MemoryHost::mouseMove(WindowId window, int x, int y, WParam keys) {
    inject(window, WM_MOUSEMOVE, keys, screenPoint(x, y));
}

// The move comes first, so the window knows the pointer position before the press. The release
// carries no MK_LBUTTON because the button is up by then.
void MemoryHost::click(WindowId window, int x, int y) {
    inject(window, WM_MOUSEMOVE, 0, screenPoint(x, y));
    inject(window, WM_LBUTTONDOWN, MK_LBUTTON, screenPoint(x, y));
    inject(window, WM_LBUTTONUP, 0, screenPoint(x, y));
}

void MemoryHost::key(WindowId window, unsigned virtualKey, bool alt) {
    inject(window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, 1);
    inject(window, alt ? WM_SYSKEYUP : WM_KEYUP, virtualKey, 1);
}

void MemoryHost::typeText(WindowId window, const std::string& text) {
    for (unsigned char c : text) inject(window, WM_CHAR, c, 1);
}

// Steps from one due time to the next, so a handler sees now() at its own tick. From clock 0 with
// a timer of 100, advance(250) delivers ticks at 100 and 200 and ends at 250.
void MemoryHost::advance(unsigned milliseconds) {
    std::uint64_t target = clock_ + milliseconds;
    for (;;) {
        processPending();
        std::optional<std::uint64_t> due = nextTimerDue();
        if (!due || *due > target) break;
        clock_ = std::max(clock_, *due);
    }
    clock_ = target;
    processPending();
}

// Gives onIdle the first chance; without work from it, the clock jumps to the next timer instead
// of sleeping. Timer ticks do not restart the quiet period, so a 500 ms caret starting at 0 runs
// up to 60000, and the wait for 60500 returns false and ends the loop.
bool MemoryHost::waitForInput(std::optional<std::uint64_t> until) {
    if (onIdle && onIdle()) {
        quietSince_.reset();
        return true;
    }
    if (!quietSince_) quietSince_ = clock_;
    if (!until || *until > *quietSince_ + kIdleLimitMs) {
        quietSince_.reset();  // the next loop starts with a fresh allowance
        return false;
    }
    clock_ = std::max(clock_, *until);
    return true;
}

}  // namespace korvana
