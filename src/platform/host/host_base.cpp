/*
 * Turns window operations and queued input into calls of window procedures. Messages, tasks and
 * timer ticks enter one queue, come out through peekMessage() or getMessage(), and reach a
 * procedure through dispatch() and sendMessage(). The window table and the timer list are used
 * without a lock; the mutex covers the queue and the quit flag, so post(), postMessage() and
 * postQuit() are the ways in from another thread. A procedure may destroy its own window, so a
 * record pointer must be looked up again after a message has been sent.
 */
#include "platform/host/host_base.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace korvana {

namespace {
Host* g_host = nullptr;
// setup() hands this out by reference for an unknown window, so it has to live as long as the
// program.
const WindowSetup kNoSetup{};
}  // namespace

// setCurrentHost() must have stored a host before this is called, since the pointer is
// dereferenced without a check. The host is not owned here.
Host& currentHost() { return *g_host; }
void setCurrentHost(Host* host) { g_host = host; }

// Tasks carry no window, so they have to run before the window check, which would drop them.
LResult Host::dispatch(const Message& message) {
    if (message.code == WM_HOST_TASK) {
        if (message.task) (*message.task)();
        return 0;
    }
    if (!isWindow(message.window)) return 0;  // a window that is gone gets nothing more
    LParam l = message.l;
    // The text travels inside the message, and the pointer made here is valid only while the
    // message lives; a procedure that keeps the text must copy it. The named codes get the pointer
    // even for empty text, so their handlers see an empty string instead of message.l.
    if (!message.text.empty() || message.code == WM_IME_COMPOSITION ||
        message.code == WM_DROPFILES || message.code == WM_SETTEXT)
        l = reinterpret_cast<LParam>(message.text.c_str());
    return sendMessage(message.window, message.code, message.w, l);
}

// Runs until the queue is dry, including whatever the handlers post meanwhile.
void Host::processPending() {
    Message message;
    while (peekMessage(message)) {
        if (message.code == WM_QUIT) {
            // peekMessage() cleared the quit flag when it reported WM_QUIT, so it has to be set
            // again.
            postQuit();  // leave it for the loop that owns it
            return;
        }
        dispatch(message);
    }
}

HostBase::HostBase() : windowThread_(std::this_thread::get_id()) {}

HostBase::WindowRecord* HostBase::find(WindowId window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}
const HostBase::WindowRecord* HostBase::find(WindowId window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

// Ids start at 1 and are not reused, which leaves 0 free to mean no window. The record is filled
// before nativeCreate(), because the backend reads its size from it.
WindowId HostBase::createWindow(const WindowSetup& setup) {
    WindowId id = nextId_++;
    WindowRecord& record = windows_[id];
    record.setup = setup;
    record.rect = setup.rect;
    record.restoreRect = setup.rect;
    record.proc = [this](WindowId w, unsigned c, WParam wp, LParam lp) {
        return defaultProc(w, c, wp, lp);
    };
    nativeCreate(id, record);
    return id;
}

// WM_DESTROY is sent while the record still exists, so the handler can still ask for the title,
// rectangle or setup. Timers, capture and the native side go only after it returns.
void HostBase::destroyWindow(WindowId window) {
    if (!find(window)) return;
    // Owned popups go first, as on the platform the program was written for.
    std::vector<WindowId> owned;
    // The ids are collected first, because each destroyWindow() erases from the map being walked
    // here.
    for (auto& [id, record] : windows_)
        if (record.setup.owner == window) owned.push_back(id);
    for (WindowId id : owned) destroyWindow(id);
    // The handlers of the owned windows may have destroyed this one already.
    if (!find(window)) return;
    sendMessage(window, WM_DESTROY, 0, 0);
    for (Timer& timer : timers_)
        if (timer.window == window) timer.window = 0;
    std::erase_if(timers_, [](const Timer& t) { return t.window == 0; });
    if (capture_ == window) capture_ = 0;
    // Read now, since the record is gone after the erase below.
    WindowId owner = find(window)->setup.owner;
    nativeDestroy(window);
    windows_.erase(window);
    if (active_ == window) {
        active_ = 0;
        if (find(owner)) raise(owner);  // focus goes back to the owner
    }
}

bool HostBase::isWindow(WindowId window) const { return find(window) != nullptr; }

// Returns the previous procedure so that the new one can pass on what it does not handle. An
// unknown window gives an empty function.
WindowProc HostBase::setWindowProc(WindowId window, WindowProc proc) {
    WindowRecord* record = find(window);
    if (!record) return {};
    return std::exchange(record->proc, std::move(proc));
}

LResult HostBase::defaultProc(WindowId window, unsigned code, WParam w, LParam l) {
    switch (code) {
    case WM_CLOSE:
        destroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command; for SC_SIZE they name the edge. SC_SIZE +
        // 4 masks to SC_SIZE and leaves zone 4, HitArea::TopLeft.
        switch (w & 0xFFF0) {
        case SC_MINIMIZE: minimize(window); break;
        case SC_MAXIMIZE: maximize(window); break;
        case SC_RESTORE: restore(window); break;
        // Posted rather than sent, so the window closes from the message loop and not inside the
        // current handler.
        case SC_CLOSE: postMessage(window, WM_CLOSE, 0, 0); break;
        case SC_SIZE: {
            static constexpr HitArea zones[] = {HitArea::Client,   HitArea::Left,
                                                HitArea::Right,    HitArea::Top,
                                                HitArea::TopLeft,  HitArea::TopRight,
                                                HitArea::Bottom,   HitArea::BottomLeft,
                                                HitArea::BottomRight};
            unsigned zone = static_cast<unsigned>(w & 0xF);
            // Entry 0 only fills the table so that zones count from 1; zones 0 and 9 to 15 start
            // nothing.
            if (zone >= 1 && zone <= 8) beginSize(window, zones[zone]);
            break;
        }
        }
        return 0;
    case WM_NCLBUTTONDOWN:
        if (w == HTCAPTION) beginMove(window);
        return 0;
    case WM_SETTEXT:
        setTitle(window, l ? reinterpret_cast<const char*>(l) : "");
        return 1;
    default:
        return 0;
    }
}

// Calls the procedure at once, past the queue, and returns its answer. The local copy also keeps
// the procedure alive if it destroys its window and so erases the record.
LResult HostBase::sendMessage(WindowId window, unsigned code, WParam w, LParam l) {
    WindowRecord* record = find(window);
    if (!record) return 0;
    WindowProc proc = record->proc;  // the procedure may replace itself while it runs
    return proc ? proc(window, code, w, l) : 0;
}

void HostBase::enqueue(Message message) {
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(message));
    }
    // Only another thread needs to end the wait; the window thread looks at the queue again before
    // it waits.
    if (!onWindowThread()) wake();
}

// Rounds down, also below zero: at scale 1.5, pixel 100 becomes 66 and pixel -1 becomes -1, where
// a plain cast would give 0 and move the point inside the window.
int HostBase::layoutCoordinate(int pixels) const {
    return scale_ == 1 ? pixels : static_cast<int>(std::floor(pixels / scale_));
}

void HostBase::postMouse(WindowId window, unsigned code, WParam w, int pixelX, int pixelY) {
    int x = layoutCoordinate(pixelX), y = layoutCoordinate(pixelY);
    if (capture_ && capture_ != window && find(capture_)) {
        // Both rectangles are in layout units, so the point is converted first. With the source at
        // (300, 200) and the capturing window at (100, 50), the point (10, 5) becomes (210, 155).
        Rect from = windowRect(window), to = windowRect(capture_);
        x += from.x - to.x;
        y += from.y - to.y;
        window = capture_;
    }
    postMessage(window, code, w, packPoint(x, y));
}

void HostBase::postMessage(WindowId window, unsigned code, WParam w, LParam l) {
    Message message;
    message.window = window;
    message.code = code;
    message.w = w;
    message.l = l;
    enqueue(std::move(message));
}

// Quit is a flag and not a queued message, so whatever is already queued is delivered first, and
// several calls before it is read count as one.
void HostBase::postQuit() {
    {
        std::lock_guard lock(queueMutex_);
        quit_ = true;
    }
    if (!onWindowThread()) wake();
}

void HostBase::post(std::function<void()> task) {
    Message message;
    message.code = WM_HOST_TASK;
    message.task = std::make_shared<std::function<void()>>(std::move(task));
    enqueue(std::move(message));
}

bool HostBase::onWindowThread() const { return std::this_thread::get_id() == windowThread_; }

// Timers with a tick already in the queue are left out, as they need no wake-up.
std::optional<std::uint64_t> HostBase::nextTimerDue() const {
    std::optional<std::uint64_t> due;
    for (const Timer& timer : timers_)
        if (!timer.pending && (!due || timer.due < *due)) due = timer.due;
    return due;
}

// A timer has at most one tick queued, and its next one counts from now, so late ticks do not pile
// up. With an interval of 100 and due at 500, a check at 730 queues one tick and sets 830.
void HostBase::queueDueTimers() {
    std::uint64_t time = now();
    for (Timer& timer : timers_) {
        if (timer.pending || timer.due > time) continue;
        timer.pending = true;
        timer.due = time + timer.interval;
        postMessage(timer.window, WM_TIMER, timer.id, 0);
    }
}

bool HostBase::peekMessage(Message& out) {
    // Must come before the lock: it posts through enqueue(), which takes the same non-recursive
    // mutex.
    queueDueTimers();
    std::lock_guard lock(queueMutex_);
    while (!queue_.empty()) {
        out = std::move(queue_.front());
        queue_.pop_front();
        if (out.code != WM_TIMER) return true;
        // a tick of a timer killed meanwhile is dropped
        bool live = false;
        for (Timer& timer : timers_) {
            if (timer.window == out.window && timer.id == out.w) {
                // Once its tick leaves the queue, the timer may queue another.
                timer.pending = false;
                live = true;
            }
        }
        if (live) return true;
    }
    // Reached only with the queue empty. Clearing the flag makes WM_QUIT come out once.
    if (!quit_) return false;
    quit_ = false;
    out = Message{};
    out.code = WM_QUIT;
    return true;
}

// Returns false for a posted quit and also when the backend says that no input can come. The wait
// is limited by the next timer, whose tick the following peekMessage() queues.
bool HostBase::getMessage(Message& out) {
    for (;;) {
        if (peekMessage(out)) return out.code != WM_QUIT;
        if (!waitForInput(nextTimerDue())) {
            out = Message{};
            out.code = WM_QUIT;
            return false;
        }
    }
}

void HostBase::setTimer(WindowId window, std::uintptr_t id, unsigned milliseconds) {
    if (!find(window)) return;
    // With an interval of 0 a timer would be due again at the same clock reading, and
    // processPending() would never run dry.
    milliseconds = std::max(milliseconds, 1u);
    // Setting an existing timer restarts it with the new interval instead of adding a second one.
    for (Timer& timer : timers_) {
        if (timer.window == window && timer.id == id) {
            timer.interval = milliseconds;
            timer.due = now() + milliseconds;
            return;
        }
    }
    timers_.push_back({window, id, milliseconds, now() + milliseconds, false});
}

void HostBase::killTimer(WindowId window, std::uintptr_t id) {
    std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.id == id; });
}

// Activation happens only on a change from hidden to visible, and tool windows do not take it.
void HostBase::show(WindowId window, bool visible) {
    WindowRecord* record = find(window);
    if (!record || record->visible == visible) return;
    record->visible = visible;
    nativeShow(window, visible);
    if (visible && !record->setup.tool) activate(window);
}

bool HostBase::isVisible(WindowId window) const {
    const WindowRecord* record = find(window);
    return record && record->visible;
}

Rect HostBase::windowRect(WindowId window) const {
    const WindowRecord* record = find(window);
    return record ? record->rect : Rect{};
}

// The record and the native side have the new rectangle before WM_SIZE goes out, so the handler
// reads current values. A pure move sends no message.
void HostBase::applyRect(WindowId window, const Rect& rect, WParam sizeKind) {
    WindowRecord* record = find(window);
    if (!record) return;
    bool resized = rect.w != record->rect.w || rect.h != record->rect.h;
    record->rect = rect;
    nativeRect(window, rect);
    if (resized) sendMessage(window, WM_SIZE, sizeKind, packPoint(rect.w, rect.h));
}

void HostBase::setWindowRect(WindowId window, const Rect& rect) {
    applyRect(window, rect, SIZE_RESTORED);
}

void HostBase::minimize(WindowId window) {
    WindowRecord* record = find(window);
    if (!record || record->minimized) return;
    // When the backend answers false, the record stays as it is until noteMinimized() is called
    // with the report.
    if (nativeMinimize(window)) noteMinimized(window, true);
}

// A report that matches the record does nothing, so repeated reports send no second WM_SIZE.
void HostBase::noteMinimized(WindowId window, bool minimized) {
    WindowRecord* record = find(window);
    if (!record || record->minimized == minimized) return;
    record->minimized = minimized;
    if (minimized) {
        if (active_ == window) activate(0);
        sendMessage(window, WM_SIZE, SIZE_MINIMIZED, 0);
        return;
    }
    // Minimizing leaves rect and the maximized flag alone, so the window comes back with the size
    // and state it had.
    sendMessage(window, WM_SIZE, record->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                packPoint(record->rect.w, record->rect.h));
    postMessage(window, WM_PAINT, 0, 0);
}

void HostBase::maximize(WindowId window) {
    WindowRecord* record = find(window);
    if (!record) return;
    if (record->minimized) {
        if (nativeRestore(window)) noteMinimized(window, false);
        record = find(window);
        if (!record) return;
    }
    if (record->maximized) return;
    MinMaxInfo info;
    // The work area is only the proposal; the handler may change it through the pointer, which is
    // valid during this call alone.
    info.maximized = workArea();
    sendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
    record = find(window);
    if (!record) return;
    // Saved before applyRect() overwrites rect, since restore() returns to it.
    record->restoreRect = record->rect;
    record->maximized = true;
    applyRect(window, info.maximized, SIZE_MAXIMIZED);
}

// Undoes one step per call: a window minimized while maximized comes back maximized, and a second
// call gives it restoreRect.
void HostBase::restore(WindowId window) {
    WindowRecord* record = find(window);
    if (!record) return;
    if (record->minimized) {
        if (nativeRestore(window)) noteMinimized(window, false);
        return;
    }
    if (!record->maximized) return;
    record->maximized = false;
    applyRect(window, record->restoreRect, SIZE_RESTORED);
}

bool HostBase::isMinimized(WindowId window) const {
    const WindowRecord* record = find(window);
    return record && record->minimized;
}
bool HostBase::isMaximized(WindowId window) const {
    const WindowRecord* record = find(window);
    return record && record->maximized;
}

std::string HostBase::title(WindowId window) const {
    const WindowRecord* record = find(window);
    return record ? record->setup.title : std::string();
}

void HostBase::setTitle(WindowId window, const std::string& title) {
    WindowRecord* record = find(window);
    if (!record) return;
    record->setup.title = title;
    nativeTitle(window, title);
}

// The reference points into the window table and ends with the window.
const WindowSetup& HostBase::setup(WindowId window) const {
    const WindowRecord* record = find(window);
    return record ? record->setup : kNoSetup;
}

void HostBase::activate(WindowId window) {
    if (active_ == window) return;
    // Changed before either message, so both handlers already see the new active window. The
    // second find() is needed because the first handler may destroy that window. An id of 0 leaves
    // none active.
    WindowId old = std::exchange(active_, window);
    if (find(old)) sendMessage(old, WM_ACTIVATE, WA_INACTIVE, window);
    if (find(window)) sendMessage(window, WM_ACTIVATE, WA_ACTIVE, old);
}

void HostBase::raise(WindowId window) {
    if (!find(window)) return;
    nativeRaise(window);
    activate(window);
}

WindowId HostBase::activeWindow() const { return active_; }

void HostBase::setCapture(WindowId window) { capture_ = window; }
void HostBase::releaseCapture() { capture_ = 0; }
WindowId HostBase::capture() const { return capture_; }

void HostBase::setHitTest(WindowId window, std::function<HitArea(int, int)> test) {
    if (WindowRecord* record = find(window)) record->hitTest = std::move(test);
}

}  // namespace korvana
