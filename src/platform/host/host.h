#pragma once
// platform/host owns host windows and their message queues (SDL2 and X11, or memory in tests).
// It never draws a control: the toolkit above draws into the bitmaps it shows.
//
// Host windows: a message-queue model with Win32-style codes and (wParam, lParam) packing, so the
// toolkit above sees the same messages on every backend. Two backends: SDL2 for the real program
// and an in-memory one for tests (pixel buffers, injected input, a clock the test advances).
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvana {

using WindowId = std::uint32_t;  // 0 = no window
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// Message codes (their Win32 values).
inline constexpr unsigned WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
                          WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007,
                          WM_KILLFOCUS = 0x0008, WM_SETTEXT = 0x000C, WM_PAINT = 0x000F,
                          WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_SETCURSOR = 0x0020,
                          WM_GETMINMAXINFO = 0x0024, WM_STYLECHANGED = 0x007D,
                          WM_NCCALCSIZE = 0x0083, WM_NCACTIVATE = 0x0086,
                          WM_NCLBUTTONDOWN = 0x00A1, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101,
                          WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105,
                          WM_IME_COMPOSITION = 0x010F, WM_COMMAND = 0x0111,
                          WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113, WM_MOUSEMOVE = 0x0200,
                          WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
                          WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204,
                          WM_RBUTTONUP = 0x0205, WM_MOUSEWHEEL = 0x020A, WM_DROPFILES = 0x0233,
                          WM_MOUSELEAVE = 0x02A3;
// Host-internal: a task handed to the window thread (lParam = the task).
inline constexpr unsigned WM_HOST_TASK = 0x8001;

inline constexpr WParam SC_SIZE = 0xF000, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030,
                        SC_CLOSE = 0xF060, SC_RESTORE = 0xF120;
inline constexpr WParam HTCAPTION = 2;
inline constexpr WParam WA_INACTIVE = 0, WA_ACTIVE = 1;
inline constexpr WParam MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8;
inline constexpr WParam SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;

// Virtual-key codes; letters and digits are their upper-case ASCII codes.
inline constexpr unsigned VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
                          VK_CONTROL = 0x11, VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
                          VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
                          VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
                          VK_DELETE = 0x2E, VK_F1 = 0x70;

inline constexpr LParam packPoint(int x, int y) {
    return static_cast<LParam>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                               static_cast<std::uint32_t>(x & 0xFFFF));
}
inline constexpr int pointX(LParam l) { return static_cast<std::int16_t>(l & 0xFFFF); }
inline constexpr int pointY(LParam l) { return static_cast<std::int16_t>((l >> 16) & 0xFFFF); }

// A layout length in pixels at a scale.
inline int pixelLength(int length, double scale) {
    return static_cast<int>(static_cast<long long>(length * scale + (length < 0 ? -0.5 : 0.5)));
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    bool operator==(const Rect&) const = default;
};

enum class CursorKind { Arrow, IBeam, SizeWE, SizeNS, SizeNWSE, SizeNESW, Hand };

// What a point of the window is when the user presses there (for moving and sizing by the
// platform's window manager).
enum class HitArea { Client, Caption, Left, Right, Top, TopLeft, TopRight, Bottom, BottomLeft,
                     BottomRight };

struct WindowSetup {
    std::string title;
    Rect rect;               // screen position and size
    WindowId owner = 0;      // owned popups stay above their owner
    bool popup = false;      // menus, drop-downs, tooltips, message boxes
    bool topmost = false;
    bool tool = false;       // no task-bar entry
    bool resizable = false;  // the window has a sizing frame
    bool maximizeBox = false;
    bool minimizeBox = false;
};

// WM_GETMINMAXINFO's record; lParam points to it.
struct MinMaxInfo {
    Rect maximized;
    int minTrackWidth = 0, minTrackHeight = 0;
};

struct Message {
    WindowId window = 0;
    unsigned code = 0;
    WParam w = 0;
    LParam l = 0;
    // Text carried by WM_IME_COMPOSITION (the committed text), WM_DROPFILES (one path) and
    // WM_SETTEXT; when not empty, lParam is replaced by a pointer to its characters on dispatch.
    std::string text;
    std::shared_ptr<std::function<void()>> task;  // WM_HOST_TASK
};

using WindowProc = std::function<LResult(WindowId, unsigned, WParam, LParam)>;

class Host {
public:
    virtual ~Host() = default;

    virtual WindowId createWindow(const WindowSetup& setup) = 0;
    // Sends WM_DESTROY, then forgets the window; later messages for it are dropped.
    virtual void destroyWindow(WindowId window) = 0;
    virtual bool isWindow(WindowId window) const = 0;
    // Installs a procedure and returns the previous one.
    virtual WindowProc setWindowProc(WindowId window, WindowProc proc) = 0;
    // What an unhandled message does: closing destroys, system commands size the window, and so on.
    virtual LResult defaultProc(WindowId window, unsigned code, WParam w, LParam l) = 0;

    // Messages. send runs the procedure now (window thread only); post queues (any thread).
    virtual LResult sendMessage(WindowId window, unsigned code, WParam w, LParam l) = 0;
    virtual void postMessage(WindowId window, unsigned code, WParam w, LParam l) = 0;
    virtual void postQuit() = 0;
    // Waits for the next message; false on WM_QUIT. Nested loops call it too.
    virtual bool getMessage(Message& out) = 0;
    // The next message if one is waiting; never blocks.
    virtual bool peekMessage(Message& out) = 0;
    LResult dispatch(const Message& message);
    void processPending();  // dispatches everything that is waiting now

    // Thread hand-off: post runs task on the window thread; call waits for its result.
    virtual void post(std::function<void()> task) = 0;
    virtual bool onWindowThread() const = 0;
    template <typename F>
    auto call(F task) -> decltype(task()) {
        using R = decltype(task());
        if (onWindowThread()) return task();
        auto promise = std::make_shared<std::promise<R>>();
        auto future = promise->get_future();
        post([promise, task = std::move(task)]() mutable {
            if constexpr (std::is_void_v<R>) {
                task();
                promise->set_value();
            } else {
                promise->set_value(task());
            }
        });
        return future.get();
    }

    // Timers deliver WM_TIMER with wParam = id to the window; one pending tick per timer.
    virtual void setTimer(WindowId window, std::uintptr_t id, unsigned milliseconds) = 0;
    virtual void killTimer(WindowId window, std::uintptr_t id) = 0;
    virtual std::uint64_t now() const = 0;  // milliseconds
    virtual void delay(unsigned milliseconds) = 0;  // a pause inside an animation

    // Window state.
    virtual void show(WindowId window, bool visible) = 0;
    virtual bool isVisible(WindowId window) const = 0;
    virtual Rect windowRect(WindowId window) const = 0;  // screen position and size
    virtual void setWindowRect(WindowId window, const Rect& rect) = 0;
    virtual void minimize(WindowId window) = 0;
    virtual void maximize(WindowId window) = 0;
    virtual void restore(WindowId window) = 0;
    virtual bool isMinimized(WindowId window) const = 0;
    virtual bool isMaximized(WindowId window) const = 0;
    virtual std::string title(WindowId window) const = 0;
    virtual void setTitle(WindowId window, const std::string& title) = 0;
    virtual const WindowSetup& setup(WindowId window) const = 0;
    virtual void setOpacity(WindowId window, float opacity) = 0;
    // The window's icon for the task bar (premultiplied ARGB, tightly packed).
    virtual void setIcon(WindowId window, const std::uint32_t* pixels, int width, int height) = 0;
    // Rounded outline of the window: corners outside arcs of this radius are cut away (0 = none).
    virtual void setShape(WindowId window, int inset, int cornerRadius) = 0;
    virtual void raise(WindowId window) = 0;  // to the front, with keyboard focus
    virtual WindowId activeWindow() const = 0;
    virtual Rect workArea() const = 0;

    // Input.
    virtual void setCapture(WindowId window) = 0;
    virtual void releaseCapture() = 0;
    virtual WindowId capture() const = 0;
    virtual void setCursor(CursorKind cursor) = 0;
    // MK_SHIFT and MK_CONTROL for the keys held now.
    virtual WParam modifiers() const = 0;
    virtual void setHitTest(WindowId window, std::function<HitArea(int x, int y)> test) = 0;
    virtual void beginMove(WindowId window) = 0;
    virtual void beginSize(WindowId window, HitArea edge) = 0;
    virtual void startTextInput(WindowId window, bool enabled) = 0;  // the input method
    virtual std::string clipboardText() const = 0;
    virtual void setClipboardText(const std::string& text) = 0;
    virtual void beep(int kind) = 0;

    // The screen scale, set before the first window: every position and size above (window
    // rects, the work area, mouse points) is in layout units, and a window shows scale × its
    // layout size in pixels.
    virtual void setScale(double scale) = 0;
    virtual double scale() const = 0;
    // The scale a Wayland compositor gives its output, where the display tells it.
    virtual std::optional<double> outputScale() const { return std::nullopt; }
    // Copies rect of pixels (32-bit premultiplied ARGB, `stride` bytes per row, the window's
    // size in pixels; rect in pixels too) to the screen.
    virtual void present(WindowId window, const std::uint32_t* pixels, int stride,
                         const Rect& rect) = 0;
    // Readies the window's screen memory for its first frame on another core while the caller
    // goes on drawing; the first present waits for it. Nothing where there is nothing to ready.
    virtual void prepareFirstFrame(WindowId) {}
};

// The host of the running program (set once at start-up, or by a test).
Host& currentHost();
void setCurrentHost(Host* host);

// The memory backend for tests.
class MemoryHost;
std::unique_ptr<MemoryHost> createMemoryHost();
// The SDL2 backend; null with a Chinese explanation in error when no display can be opened.
std::unique_ptr<Host> createSdlHost(std::string& error);

// What SDL and libX11 read from the environment once, when the video starts (createSdlHost),
// stands there while this object lives, where the user has set none:
// - the window class (X11 WM_CLASS, the Wayland app id) is the application id, as the desktop
//   entry's StartupWMClass says, so that docks group the windows under their launcher;
// - libX11 keeps the input method's Compose table (thousands of lines of text, parsed at every
//   start otherwise) in a cache folder: ours, $XDG_CACHE_HOME/korvana/compose (0700), unless
//   the user names one in XCOMPOSECACHE or has libX11's own ~/.compose-cache.
// Threads read the environment and children inherit it, so it is made before any other thread
// starts and ends before any child does.
class VideoStartEnvironment {
public:
    VideoStartEnvironment();
    ~VideoStartEnvironment();
    VideoStartEnvironment(const VideoStartEnvironment&) = delete;
    VideoStartEnvironment& operator=(const VideoStartEnvironment&) = delete;

private:
    void setUnlessSet(const char* variable, const std::string& value);
    std::vector<const char*> set_;
};

}  // namespace korvana
