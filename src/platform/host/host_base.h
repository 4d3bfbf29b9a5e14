#pragma once
// What both host backends share: the window table, procedures, the message queue, timers and the
// default handling of unhandled messages. A backend adds the native side (a real window or a pixel
// buffer) and the wait for input.
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/host/host.h"

namespace korvana {

class HostBase : public Host {
public:
    HostBase();

    WindowId createWindow(const WindowSetup& setup) override;
    void destroyWindow(WindowId window) override;
    bool isWindow(WindowId window) const override;
    WindowProc setWindowProc(WindowId window, WindowProc proc) override;
    LResult defaultProc(WindowId window, unsigned code, WParam w, LParam l) override;

    LResult sendMessage(WindowId window, unsigned code, WParam w, LParam l) override;
    void postMessage(WindowId window, unsigned code, WParam w, LParam l) override;
    void postQuit() override;
    bool getMessage(Message& out) override;
    bool peekMessage(Message& out) override;
    void post(std::function<void()> task) override;
    bool onWindowThread() const override;

    void setTimer(WindowId window, std::uintptr_t id, unsigned milliseconds) override;
    void killTimer(WindowId window, std::uintptr_t id) override;

    void show(WindowId window, bool visible) override;
    bool isVisible(WindowId window) const override;
    Rect windowRect(WindowId window) const override;
    void setWindowRect(WindowId window, const Rect& rect) override;
    void minimize(WindowId window) override;
    void maximize(WindowId window) override;
    void restore(WindowId window) override;
    bool isMinimized(WindowId window) const override;
    bool isMaximized(WindowId window) const override;
    std::string title(WindowId window) const override;
    void setTitle(WindowId window, const std::string& title) override;
    const WindowSetup& setup(WindowId window) const override;
    void raise(WindowId window) override;
    WindowId activeWindow() const override;
    void setCapture(WindowId window) override;
    void releaseCapture() override;
    WindowId capture() const override;
    void setHitTest(WindowId window, std::function<HitArea(int x, int y)> test) override;
    void setScale(double scale) override { scale_ = scale; }
    double scale() const override { return scale_; }

protected:
    struct WindowRecord {
        WindowSetup setup;
        Rect rect;
        Rect restoreRect;
        WindowProc proc;
        bool visible = false;
        bool minimized = false;
        bool maximized = false;
        std::function<HitArea(int, int)> hitTest;
    };
    struct Timer {
        WindowId window;
        std::uintptr_t id;
        unsigned interval;
        std::uint64_t due;
        bool pending;
    };

    // Native side.
    virtual void nativeCreate(WindowId window, const WindowRecord& record) = 0;
    virtual void nativeDestroy(WindowId window) = 0;
    virtual void nativeRect(WindowId window, const Rect& rect) = 0;
    virtual void nativeShow(WindowId window, bool visible) = 0;
    virtual void nativeTitle(WindowId window, const std::string& title) = 0;
    virtual void nativeRaise(WindowId window) = 0;
    // Iconify and de-iconify: the window stays known to the window manager, which keeps it in
    // the task bar and may bring it back by itself. nativeMinimize answers true when the window
    // is iconified at once; otherwise the window manager's report (noteMinimized) follows, or
    // never comes when there is no window manager to iconify it. nativeRestore answers true
    // when the window is shown again at once; false when the window manager has not mapped it
    // yet, and then its report follows whenever it does.
    virtual bool nativeMinimize(WindowId window) = 0;
    virtual bool nativeRestore(WindowId window) = 0;
    // Waits for input until the time given (or forever), queueing what arrives; returns false
    // when nothing can ever arrive (the memory backend with nothing scripted).
    virtual bool waitForInput(std::optional<std::uint64_t> until) = 0;
    virtual void wake() = 0;  // ends a wait from another thread

    void enqueue(Message message);
    // A point of the screen (pixels from the window's corner) in layout units.
    int layoutCoordinate(int pixels) const;
    // Queues a mouse message at a point of the screen in pixels; while a press is captured it goes
    // to the capturing window, in that window's coordinates.
    void postMouse(WindowId window, unsigned code, WParam w, int pixelX, int pixelY);
    void activate(WindowId window);  // WM_ACTIVATE to the old and the new active window
    std::optional<std::uint64_t> nextTimerDue() const;
    void queueDueTimers();
    WindowRecord* find(WindowId window);
    const WindowRecord* find(WindowId window) const;
    void applyRect(WindowId window, const Rect& rect, WParam sizeKind);
    // The window manager iconified or restored the window (task bar, activation by another
    // program): the record follows, and a restored window repaints in full.
    void noteMinimized(WindowId window, bool minimized);

    std::map<WindowId, WindowRecord> windows_;
    WindowId capture_ = 0;
    WindowId active_ = 0;
    double scale_ = 1;

private:
    std::thread::id windowThread_;
    mutable std::mutex queueMutex_;
    std::deque<Message> queue_;
    std::vector<Timer> timers_;
    WindowId nextId_ = 1;
    bool quit_ = false;
};

}  // namespace korvana
