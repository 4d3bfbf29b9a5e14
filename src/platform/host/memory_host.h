#pragma once
// The memory backend: windows are pixel buffers, input is injected by the test, and time is a
// clock the test advances, so fades, carets and effects run deterministically.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/host_base.h"

namespace korvana {

class MemoryHost : public HostBase {
public:
    MemoryHost();

    std::uint64_t now() const override { return clock_; }
    void delay(unsigned milliseconds) override { clock_ += milliseconds; }
    void setOpacity(WindowId window, float opacity) override;
    void setShape(WindowId, int, int) override {}
    void setIcon(WindowId, const std::uint32_t*, int, int) override {}
    Rect workArea() const override { return {0, 0, 1920, 1040}; }
    void setCursor(CursorKind cursor) override { cursor_ = cursor; }
    WParam modifiers() const override { return modifiers_; }
    void setModifiers(WParam keys) { modifiers_ = keys; }
    void beginMove(WindowId window) override { moves_.push_back(window); }
    void beginSize(WindowId, HitArea edge) override { sizeEdges_.push_back(edge); }
    void startTextInput(WindowId window, bool enabled) override;
    std::string clipboardText() const override { return clipboard_; }
    void setClipboardText(const std::string& text) override { clipboard_ = text; }
    void beep(int kind) override { beeps_.push_back(kind); }
    void present(WindowId window, const std::uint32_t* pixels, int stride,
                 const Rect& rect) override;

    // Test side: input is queued like real input and handled by processPending() or a loop.
    // inject passes its message as it is; the mouse calls take a point of the screen in pixels,
    // which the window gets in layout units as from a real display.
    void inject(WindowId window, unsigned code, WParam w, LParam l, std::string text = {});
    void mouseMove(WindowId window, int x, int y, WParam keys = 0);
    void click(WindowId window, int x, int y);  // press and release
    LParam screenPoint(int x, int y) const;
    void key(WindowId window, unsigned virtualKey, bool alt = false);  // down and up
    void typeText(WindowId window, const std::string& text);  // WM_CHAR per ASCII character
    // The window manager brings an iconified window back (its task-bar entry was clicked).
    void restoreFromTaskBar(WindowId window) { noteMinimized(window, false); }
    // Moves the clock forward, delivering every timer tick that falls due on the way.
    void advance(unsigned milliseconds);
    // Called when a loop waits and nothing is queued; returns false when it has nothing to do.
    std::function<bool()> onIdle;

    // What the screen shows, by pixel: straight (not premultiplied) ARGB.
    std::uint32_t pixel(WindowId window, int x, int y) const;
    int screenWidth(WindowId window) const;
    int screenHeight(WindowId window) const;
    std::vector<WindowId> windowIds() const;
    WindowId lastWindow() const;
    int presentCount() const { return presents_; }
    CursorKind cursor() const { return cursor_; }
    const std::vector<WindowId>& moves() const { return moves_; }
    const std::vector<HitArea>& sizeEdges() const { return sizeEdges_; }
    const std::vector<int>& beeps() const { return beeps_; }
    float opacity(WindowId window) const;
    bool textInput(WindowId window) const;
    HitArea hitTest(WindowId window, int x, int y) const;  // a point of the screen in pixels

protected:
    void nativeCreate(WindowId window, const WindowRecord& record) override;
    void nativeDestroy(WindowId window) override;
    void nativeRect(WindowId window, const Rect& rect) override;
    void nativeShow(WindowId, bool) override {}
    void nativeTitle(WindowId, const std::string&) override {}
    void nativeRaise(WindowId) override {}
    bool nativeMinimize(WindowId) override { return true; }
    bool nativeRestore(WindowId) override { return true; }
    bool waitForInput(std::optional<std::uint64_t> until) override;
    void wake() override {}

private:
    struct Screen {
        int w = 0, h = 0;
        std::vector<std::uint32_t> pixels;
        float opacity = 1;
        bool textInput = false;
    };
    std::map<WindowId, Screen> screens_;
    std::uint64_t clock_ = 0;
    std::optional<std::uint64_t> quietSince_;
    std::string clipboard_;
    CursorKind cursor_ = CursorKind::Arrow;
    std::vector<WindowId> moves_;
    std::vector<HitArea> sizeEdges_;
    std::vector<int> beeps_;
    int presents_ = 0;
    WParam modifiers_ = 0;
};

}  // namespace korvana
