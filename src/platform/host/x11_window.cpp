/*
 * Talks to Xlib directly where SDL's own window functions are not enough: names, shapes, bounded
 * mapping and drags led by the window manager. The functions that take an SDL window first get
 * SDL's display connection and X window from x11Of, and on other drivers they return without
 * touching anything. Xlib buffers requests, so they are flushed at once instead of waiting for
 * SDL's next call. A drag begins with startWindowManagerDrag and can be ended by
 * cancelWindowManagerDrag, both through sendMoveResize. x11Resource stands apart: it opens a
 * connection of its own and needs no SDL window.
 */
#include "platform/host/x11_window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/operation_log.h"

namespace korvana {

namespace {
bool x11Of(SDL_Window* window, Display*& display, ::Window& xwindow) {
    SDL_SysWMinfo info;
    // SDL checks the version in the structure before filling it, so it must be set first. The
    // display and window it returns still belong to SDL and must not be closed here.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return true;
}
}  // namespace

void setUtf8WindowName(SDL_Window* window, const std::string& title) {
    Display* display;
    ::Window xwindow;
    if (!x11Of(window, display, xwindow)) return;  // not X11 (offscreen drivers): nothing to fix
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // Replaces the name with one typed as UTF8_STRING. The length is in bytes, not characters.
    XChangeProperty(display, xwindow, XA_WM_NAME, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XFlush(display);
}

void ringBell(SDL_Window* window) {
    Display* display;
    ::Window xwindow;
    if (!x11Of(window, display, xwindow)) return;
    XBell(display, 0);
    XFlush(display);
}

// Builds the outline from rectangles one pixel high, all lengths in pixels. Without the shape
// extension the window stays rectangular.
void setRoundedShape(SDL_Window* window, int width, int height, int inset, int radius) {
    Display* display;
    ::Window xwindow;
    if (!x11Of(window, display, xwindow)) return;
    int event, error;
    if (!XShapeQueryExtension(display, &event, &error)) return;
    std::vector<XRectangle> rows;
    int top = inset, bottom = height - inset, left = inset, right = width - inset;
    for (int y = top; y < bottom; ++y) {
        // how far the corner arcs cut into this row
        double dy = 0;
        // The half pixel measures at the middle of the row. With inset 0 and radius 8, row 0 has
        // dy = 7.5 and loses 5 pixels on each side; row 7 has dy = 0.5 and loses none.
        if (y < top + radius) dy = top + radius - (y + 0.5);
        else if (y >= bottom - radius) dy = (y + 0.5) - (bottom - radius);
        int cut = 0;
        if (dy > 0) cut = static_cast<int>(std::lround(radius - std::sqrt(std::max(0.0, radius * radius - dy * dy))));
        XRectangle r;
        r.x = static_cast<short>(left + cut);
        r.y = static_cast<short>(y);
        // In a window narrower than its two corners the width would be negative and turn into a
        // huge unsigned number, hence the lower limit of 0.
        r.width = static_cast<unsigned short>(std::max(0, right - left - 2 * cut));
        r.height = 1;
        rows.push_back(r);
    }
    XShapeCombineRectangles(display, xwindow, ShapeBounding, 0, 0, rows.data(),
                            static_cast<int>(rows.size()), ShapeSet, Unsorted);
    XFlush(display);
}

// Gives true once the window is mapped, false when the limit has passed, and no value outside X11.
// It blocks the calling thread meanwhile, and SDL's events stay queued.
std::optional<bool> mapWindowWithin(SDL_Window* window, std::chrono::milliseconds limit) {
    Display* display;
    ::Window xwindow;
    if (!x11Of(window, display, xwindow)) return std::nullopt;
    const auto start = std::chrono::steady_clock::now();
    auto requested = start;
    XMapRaised(display, xwindow);
    XFlush(display);
    for (;;) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, xwindow, &attributes) && attributes.map_state != IsUnmapped) return true;
        const auto now = std::chrono::steady_clock::now();
        // Checked after the window's state, so even a limit of 0 looks once.
        if (now - start >= limit) return false;
        // A lost request is repeated each second; with a limit of three seconds that is after
        // about one and two seconds.
        if (now - requested >= std::chrono::seconds(1)) {
            XMapRaised(display, xwindow);
            XFlush(display);
            requested = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

namespace {
// Shares a message field with the WindowDragKind values, which are cast to the protocol's
// direction numbers.
constexpr long kMoveResizeCancel = 11;

void sendMoveResize(Display* display, ::Window xwindow, int rootX, int rootY, long direction) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xwindow;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = rootX;
    event.xclient.data.l[1] = rootY;
    event.xclient.data.l[2] = direction;
    event.xclient.data.l[3] = Button1;
    event.xclient.data.l[4] = 1;  // asked by an ordinary program
    // Window managers listen on the root window with these masks, so the message goes there
    // although it names our window.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

// Xlib's default handler ends the program; returning from this one lets it continue. A handler
// must not send requests to the server, and the calls here only look up texts.
int logXError(Display* display, XErrorEvent* error) {
    char what[160] = "";
    XGetErrorText(display, error->error_code, what, sizeof what);
    const std::string code = std::to_string(error->request_code);
    char request[80] = "";
    XGetErrorDatabaseText(display, "XRequest", code.c_str(), code.c_str(), request, sizeof request);
    char resource[32];
    std::snprintf(resource, sizeof resource, "0x%lx", error->resourceid);
    const std::string text = std::string("X 错误（已忽略）：") + what + "，请求 " + request + "，资源 " + resource;
    std::fprintf(stderr, "%s\n", text.c_str());
    noteOperationError(text);
    return 0;
}
}  // namespace

bool startWindowManagerDrag(SDL_Window* window, WindowDragKind kind) {
    Display* display;
    ::Window xwindow;
    if (!x11Of(window, display, xwindow)) return false;
    ::Window root, child;
    int rootX, rootY, x, y;
    unsigned buttons = 0;
    // If the button was released in the meantime, a drag would begin with no release left to end
    // it.
    if (!XQueryPointer(display, xwindow, &root, &child, &rootX, &rootY, &x, &y, &buttons) || !(buttons & Button1Mask))
        return false;
    // The press's own grab would keep the pointer from the window manager.
    XUngrabPointer(display, CurrentTime);
    sendMoveResize(display, xwindow, rootX, rootY, static_cast<long>(kind));
    // The window manager takes the release; without one of its own SDL would take the button
    // for held and drop the next press.
    XEvent release{};
    release.xbutton.type = ButtonRelease;
    release.xbutton.window = xwindow;
    release.xbutton.root = root;
    release.xbutton.x = x;
    release.xbutton.y = y;
    release.xbutton.x_root = rootX;
    release.xbutton.y_root = rootY;
    release.xbutton.state = buttons;
    release.xbutton.button = Button1;
    release.xbutton.same_screen = True;
    // This release comes back through SDL as an ordinary event; the host counts it as the first
    // one after the request.
    XSendEvent(display, xwindow, False, ButtonReleaseMask, &release);
    XFlush(display);
    return true;
}

void cancelWindowManagerDrag(SDL_Window* window) {
    Display* display;
    ::Window xwindow;
    if (x11Of(window, display, xwindow)) sendMoveResize(display, xwindow, 0, 0, kMoveResizeCancel);
}

bool onX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // The driver is null before SDL's video starts, which counts as not X11.
    return driver && std::strcmp(driver, "x11") == 0;
}

void keepRunningOnXErrors() {
    if (onX11()) XSetErrorHandler(logXError);
}

std::optional<std::string> x11Resource(const std::string& name) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    const char* database = XResourceManagerString(display);
    std::optional<std::string> value;
    // The database string belongs to the connection, so it is copied before XCloseDisplay.
    const std::string text = database ? database : "";
    const std::string key = name + ":";
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // The name must start the line and be followed by the colon, so a longer name with the
        // same beginning does not match. For "Xft.dpi", the line "Xft.dpi:\t144" gives "144", and
        // the first match wins.
        if (line.compare(0, key.size(), key) != 0) continue;
        const size_t first = line.find_first_not_of(" \t", key.size());
        const size_t last = line.find_last_not_of(" \t\r");
        // An entry with nothing after the colon gives an empty string, while a missing entry gives
        // no value.
        value = first == std::string::npos ? std::string() : line.substr(first, last + 1 - first);
        break;
    }
    XCloseDisplay(display);
    return value;
}

}  // namespace korvana
