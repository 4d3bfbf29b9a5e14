#include "platform/host/x11_window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <cmath>
#include <thread>
#include <vector>

namespace korvana {

namespace {
bool x11Of(SDL_Window* window, Display*& display, ::Window& xwindow) {
    SDL_SysWMinfo info;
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
        if (y < top + radius) dy = top + radius - (y + 0.5);
        else if (y >= bottom - radius) dy = (y + 0.5) - (bottom - radius);
        int cut = 0;
        if (dy > 0) cut = static_cast<int>(std::lround(radius - std::sqrt(std::max(0.0, radius * radius - dy * dy))));
        XRectangle r;
        r.x = static_cast<short>(left + cut);
        r.y = static_cast<short>(y);
        r.width = static_cast<unsigned short>(std::max(0, right - left - 2 * cut));
        r.height = 1;
        rows.push_back(r);
    }
    XShapeCombineRectangles(display, xwindow, ShapeBounding, 0, 0, rows.data(),
                            static_cast<int>(rows.size()), ShapeSet, Unsorted);
    XFlush(display);
}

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
        if (now - start >= limit) return false;
        if (now - requested >= std::chrono::seconds(1)) {
            XMapRaised(display, xwindow);
            XFlush(display);
            requested = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::optional<std::string> x11Resource(const std::string& name) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    const char* database = XResourceManagerString(display);
    std::optional<std::string> value;
    const std::string text = database ? database : "";
    const std::string key = name + ":";
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.compare(0, key.size(), key) != 0) continue;
        const size_t first = line.find_first_not_of(" \t", key.size());
        const size_t last = line.find_last_not_of(" \t\r");
        value = first == std::string::npos ? std::string() : line.substr(first, last + 1 - first);
        break;
    }
    XCloseDisplay(display);
    return value;
}

}  // namespace korvana
