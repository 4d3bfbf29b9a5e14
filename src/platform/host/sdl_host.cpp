// The SDL2 backend of the host windows.
#include <SDL2/SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include "platform/desktop/environment.h"
#include "platform/host/host_base.h"
#include "platform/host/x11_window.h"

namespace korvana {

namespace {

using StraightTable = std::array<std::array<std::uint8_t, 256>, 256>;

// kStraightened[a][v]: a colour channel v premultiplied by alpha a, in straight alpha. Alpha 0
// and 255 keep the channel. Made at compile time: a look-up is much cheaper than three divisions
// per pixel, and most of the window's pixels have an alpha of 254.
constexpr StraightTable straightTable() {
    StraightTable table{};
    // Rows go by alpha, so present() picks one row per pixel and reads its three channels there.
    // The test for alpha 0 comes before the division and keeps it from dividing by zero. With a =
    // 128 and v = 64 the entry is 64 * 255 / 128 = 127; the cap at 255 matters where v is larger
    // than a.
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned v = 0; v < 256; ++v)
            table[a][v] = static_cast<std::uint8_t>(a == 0 || a == 255 ? v : std::min(255u, v * 255u / a));
    return table;
}
constexpr StraightTable kStraightened = straightTable();

// Returns 0 for a key without a code here, and translate() then posts no key message for it. SDL's
// letter codes are lower-case ASCII, so SDLK_c (99) becomes 'C' (67).
unsigned virtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<unsigned>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<unsigned>('0' + (key - SDLK_0));
    switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_F1: return VK_F1;
    // Left and right modifier keys share one code, so the toolkit cannot tell them apart.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: return 0;
    }
}

// The buttons come from the caller's SDL mask, but Shift and Control are read from SDL's state at
// the moment of the call. With a mask of 0 only the two modifiers can appear, which is what
// modifiers() relies on.
WParam keyState(Uint32 buttons) {
    WParam keys = 0;
    if (buttons & SDL_BUTTON_LMASK) keys |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) keys |= MK_RBUTTON;
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) keys |= MK_SHIFT;
    if (mod & KMOD_CTRL) keys |= MK_CONTROL;
    return keys;
}

// Client falls to the default: SDL then delivers the press as an ordinary mouse event instead of
// handing it to the window manager.
SDL_HitTestResult sdlHitArea(HitArea area) {
    switch (area) {
    case HitArea::Caption: return SDL_HITTEST_DRAGGABLE;
    case HitArea::Left: return SDL_HITTEST_RESIZE_LEFT;
    case HitArea::Right: return SDL_HITTEST_RESIZE_RIGHT;
    case HitArea::Top: return SDL_HITTEST_RESIZE_TOP;
    case HitArea::TopLeft: return SDL_HITTEST_RESIZE_TOPLEFT;
    case HitArea::TopRight: return SDL_HITTEST_RESIZE_TOPRIGHT;
    case HitArea::Bottom: return SDL_HITTEST_RESIZE_BOTTOM;
    case HitArea::BottomLeft: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case HitArea::BottomRight: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    default: return SDL_HITTEST_NORMAL;
    }
}

// Ties each WindowId to an SDL window. Calls from the base class go out through the native
// functions, which convert layout units to SDL units; events come in through waitForInput() and
// translate(), which turn them into queued messages or changes to the window records. The object
// also owns SDL itself, which must be initialised before construction and is shut down by the
// destructor.
class SdlHost : public HostBase {
public:
    // The registered event type is the one wake() pushes to end a blocking wait.
    explicit SdlHost(double density) : density_(density) { wakeEvent_ = SDL_RegisterEvents(1); }
    ~SdlHost() override {
        // The order matters: the touching thread writes into surface memory that SDL_DestroyWindow
        // frees, and cursors and windows have to go before SDL_Quit.
        awaitSurfaceTouch();
        for (auto& [kind, cursor] : cursors_) SDL_FreeCursor(cursor);
        for (auto& [id, native] : natives_) SDL_DestroyWindow(native.window);
        SDL_Quit();
    }

    // Timer due times handed to waitForInput() are compared with this clock, so both must count
    // the same milliseconds.
    std::uint64_t now() const override { return SDL_GetTicks64(); }
    void delay(unsigned milliseconds) override { SDL_Delay(milliseconds); }

    void setOpacity(WindowId window, float opacity) override {
        if (SDL_Window* native = nativeOf(window)) SDL_SetWindowOpacity(native, opacity);
    }
    void setShape(WindowId window, int inset, int cornerRadius) override {
        SDL_Window* native = nativeOf(window);
        if (!native) return;
        // The outline is computed from the size recorded now. nativeRect() does not renew it, so a
        // new size needs another call.
        Rect rect = windowRect(window);
        setRoundedShape(native, pixelLength(rect.w, scale_), pixelLength(rect.h, scale_), pixelLength(inset, scale_),
                        pixelLength(cornerRadius, scale_));
    }
    void setIcon(WindowId window, const std::uint32_t* pixels, int width, int height) override {
        SDL_Window* native = nativeOf(window);
        if (!native || !pixels) return;
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!icon) return;
        auto* out = static_cast<std::uint32_t*>(icon->pixels);
        // SDL expects straight alpha in an icon, so each channel is divided by its alpha:
        // 0x80400000 becomes 0x807F0000, since 64 * 255 / 128 = 127. Fully transparent pixels
        // become 0. One running index serves both buffers because rows of 4-byte pixels have no
        // padding.
        for (int i = 0; i < width * height; ++i) {
            std::uint32_t p = pixels[i], a = p >> 24;
            auto un = [a](std::uint32_t c) { return a ? std::min<std::uint32_t>(255, c * 255 / a) : 0; };
            out[i] = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
        }
        // SDL keeps its own converted copy of the icon, so the surface can be freed right after.
        SDL_SetWindowIcon(native, icon);
        SDL_FreeSurface(icon);
    }
    Rect workArea() const override {
        // The preset 800 by 600 remains as the answer when SDL cannot report the bounds of display
        // 0.
        SDL_Rect bounds{0, 0, 800, 600};
        SDL_GetDisplayUsableBounds(0, &bounds);
        return fromNative({bounds.x, bounds.y, bounds.w, bounds.h});
    }
    void setCursor(CursorKind kind) override {
        // A reference into the map: the cursor created below is stored for the next call and freed
        // by the destructor. If creation fails the entry stays null, and the next call tries
        // again.
        SDL_Cursor*& cursor = cursors_[kind];
        if (!cursor) {
            static const std::map<CursorKind, SDL_SystemCursor> system = {
                {CursorKind::Arrow, SDL_SYSTEM_CURSOR_ARROW},
                {CursorKind::IBeam, SDL_SYSTEM_CURSOR_IBEAM},
                {CursorKind::SizeWE, SDL_SYSTEM_CURSOR_SIZEWE},
                {CursorKind::SizeNS, SDL_SYSTEM_CURSOR_SIZENS},
                {CursorKind::SizeNWSE, SDL_SYSTEM_CURSOR_SIZENWSE},
                {CursorKind::SizeNESW, SDL_SYSTEM_CURSOR_SIZENESW},
                {CursorKind::Hand, SDL_SYSTEM_CURSOR_HAND}};
            // at() throws for a kind the table lacks, so a new CursorKind needs an entry here too.
            cursor = SDL_CreateSystemCursor(system.at(kind));
        }
        // Setting the cursor already shown is skipped, which makes repeated calls cheap.
        if (cursor && SDL_GetCursor() != cursor) SDL_SetCursor(cursor);
    }
    WParam modifiers() const override { return keyState(0); }
    std::optional<double> outputScale() const override {
        // A density of 1 says nothing about the output's scale: pixelDensity() also gives it on
        // X11 and when the probe fails.
        if (density_ == 1) return std::nullopt;
        return density_;
    }
    // On X11 the window manager is asked once the pointer has moved with the button held (the
    // toolkit waits for that); elsewhere SDL's hit test asks on the press.
    void beginMove(WindowId window) override { startDrag(window, WindowDragKind::Move); }
    void beginSize(WindowId window, HitArea edge) override {
        static const std::map<HitArea, WindowDragKind> kinds = {
            {HitArea::Left, WindowDragKind::Left},         {HitArea::Right, WindowDragKind::Right},
            {HitArea::Top, WindowDragKind::Top},           {HitArea::TopLeft, WindowDragKind::TopLeft},
            {HitArea::TopRight, WindowDragKind::TopRight}, {HitArea::Bottom, WindowDragKind::Bottom},
            {HitArea::BottomLeft, WindowDragKind::BottomLeft}, {HitArea::BottomRight, WindowDragKind::BottomRight}};
        // Client and Caption have no entry and start nothing.
        if (auto it = kinds.find(edge); it != kinds.end()) startDrag(window, it->second);
    }
    // Only windows that refuse the input method are remembered, so a new window accepts composed
    // text by default. SDL's own text input is not switched: ASCII text still arrives, and
    // translate() drops other text for the windows in the set.
    void startTextInput(WindowId window, bool enabled) override {
        if (enabled) noInputMethod_.erase(window);
        else noInputMethod_.insert(window);
    }
    std::string clipboardText() const override {
        // The text belongs to the caller and must go back through SDL_free, which accepts null.
        char* text = SDL_GetClipboardText();
        std::string result = text ? text : "";
        SDL_free(text);
        return result;
    }
    void setClipboardText(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
    void beep(int) override {
        // The bell needs some window to ring through, and the first in the map will do; without a
        // window there is no sound. The kind makes no difference here.
        if (!natives_.empty()) ringBell(natives_.begin()->second.window);
    }

    // A fresh window surface costs a page fault for every 4 KiB at its first frame (6 MiB at
    // scale 2): its pages are touched beforehand, on another core. The surface stays as long
    // as the window keeps its size, and whatever changes or frees it waits for the touching.
    void prepareFirstFrame(WindowId window) override {
        SDL_Window* native = nativeOf(window);
        // One touch runs at a time: while an earlier one has not been collected by
        // awaitSurfaceTouch(), a further request is ignored.
        if (!native || surfaceTouch_.valid()) return;
        SDL_Surface* surface = SDL_GetWindowSurface(native);
        // The pixels of a surface that must be locked are only valid between lock and unlock, so
        // another thread cannot touch them here.
        if (!surface || SDL_MUSTLOCK(surface)) return;
        // The address and length are captured by value, so the thread reads no SDL structure while
        // the window thread goes on using SDL.
        const auto touch = [pixels = static_cast<char*>(surface->pixels),
                            bytes = static_cast<size_t>(surface->pitch) * surface->h] {
            constexpr size_t kPage = 4096;
            // One written byte per page is enough to make the system supply it. A surface of 1920
            // by 1080 has 8,294,400 bytes, so 2025 writes replace as many faults in the first
            // frame. The zeros would damage a finished picture, so this belongs before the first
            // present.
            for (size_t at = 0; at < bytes; at += kPage) pixels[at] = 0;
        };
        try {
            // The async policy forces a real thread. A deferred task would run only inside get(),
            // on the window thread, and save nothing.
            surfaceTouch_ = std::async(std::launch::async, touch);
        } catch (const std::system_error&) {
            // No thread to spare: the first frame touches the pages itself.
        }
    }

    void present(WindowId window, const std::uint32_t* pixels, int stride,
                 const Rect& rect) override {
        SDL_Window* native = nativeOf(window);
        if (!native) return;
        // This has to come before SDL_GetWindowSurface, which may free the old surface and make
        // another after a change of size.
        awaitSurfaceTouch();
        SDL_Surface* surface = SDL_GetWindowSurface(native);
        if (!surface || surface->format->BytesPerPixel != 4) return;
        // The rectangle is clipped to the surface, which can differ in size from the caller's
        // bitmap during a resize. A rect with x = -5 and w = 20 copies columns 0 to 14. Source and
        // target use the same coordinates, so the bitmap must cover the clipped area.
        int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
        int x1 = std::min(rect.x + rect.w, surface->w), y1 = std::min(rect.y + rect.h, surface->h);
        if (x1 <= x0 || y1 <= y0) return;
        // X11 surfaces are (A|X)RGB8888: the colour is packed in place, without SDL_MapRGB's
        // call for every pixel.
        const SDL_PixelFormat* format = surface->format;
        // The alpha mask is left out of the test: it is 0 for XRGB and the top byte for ARGB, and
        // or-ing it in below makes the pixel opaque in both cases.
        const bool packedInPlace = format->Rmask == 0xff0000 && format->Gmask == 0xff00 && format->Bmask == 0xff;
        SDL_LockSurface(surface);
        for (int y = y0; y < y1; ++y) {
            // Both strides count bytes, so rows are addressed through char pointers; a row may be
            // longer than its visible pixels.
            const auto* in = reinterpret_cast<const std::uint32_t*>(
                reinterpret_cast<const char*>(pixels) + static_cast<size_t>(y) * stride);
            auto* out = reinterpret_cast<std::uint32_t*>(static_cast<char*>(surface->pixels) +
                                                         static_cast<size_t>(y) * surface->pitch);
            for (int x = x0; x < x1; ++x) {
                // The screen has no alpha: translucent pixels show their own colour, and the
                // window's opacity supplies the translucency.
                const std::uint32_t p = in[x];
                // The alpha selects the row once for all three channels. For 0xFEFEFEFE each
                // channel is 254 * 255 / 254 = 255, so nearly opaque white reaches the screen as
                // full white.
                const std::uint8_t* straight = kStraightened[p >> 24].data();
                const Uint8 r = straight[(p >> 16) & 255], g = straight[(p >> 8) & 255], b = straight[p & 255];
                out[x] = packedInPlace ? (format->Amask | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b)
                                       : SDL_MapRGB(format, r, g, b);
            }
        }
        SDL_UnlockSurface(surface);
        // Only the clipped part is sent to the screen; the rest of the surface keeps the earlier
        // frame.
        SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
        SDL_UpdateWindowSurfaceRects(native, &area, 1);
    }

    void setCapture(WindowId window) override {
        // The base class records which window gets the mouse messages; SDL's capture keeps motion
        // arriving while the pointer is outside the window.
        HostBase::setCapture(window);
        SDL_CaptureMouse(SDL_TRUE);
    }
    void releaseCapture() override {
        HostBase::releaseCapture();
        SDL_CaptureMouse(SDL_FALSE);
    }
    void setHitTest(WindowId window, std::function<HitArea(int x, int y)> test) override {
        HostBase::setHitTest(window, std::move(test));
        // The callback receives this object as its data, so the windows must not outlive it; the
        // destructor destroys them.
        if (SDL_Window* native = nativeOf(window); native && !onX11())
            SDL_SetWindowHitTest(native, &SdlHost::hitTestCallback, this);
    }

protected:
    struct Native {
        SDL_Window* window;
    };

    void nativeCreate(WindowId window, const WindowRecord& record) override {
        // Windows start hidden, and nativeShow() maps them later. They have no frame from the
        // window manager, so moving and sizing go through the hit test or startDrag().
        Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
        if (record.setup.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (record.setup.popup || record.setup.tool) flags |= SDL_WINDOW_SKIP_TASKBAR;
        // tooltips never take the focus from the window they belong to
        if (record.setup.popup && record.setup.tool) flags |= SDL_WINDOW_TOOLTIP;
        if (record.setup.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        if (density_ != 1) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
        const Rect r = toNative(record.rect);
        // A width or height that is zero after conversion is raised to one SDL unit.
        SDL_Window* native = SDL_CreateWindow(record.setup.title.c_str(), r.x, r.y,
                                              std::max(1, r.w), std::max(1, r.h), flags);
        // Without an entry in natives_, later calls for this id get null from nativeOf() and do
        // nothing.
        if (!native) return;
        natives_[window] = {native};
        // Both maps are filled here and cleared in nativeDestroy(); they must change together,
        // since events arrive with SDL's id and calls with ours.
        byNativeId_[SDL_GetWindowID(native)] = window;
        setUtf8WindowName(native, record.setup.title);
        // Being transient for its owner is what makes the window manager keep a popup above it. An
        // owner of 0 finds no native window and is skipped.
        if (SDL_Window* owner = nativeOf(record.setup.owner); owner && record.setup.popup)
            SDL_SetWindowModalFor(native, owner);
    }
    void nativeDestroy(WindowId window) override {
        // Destroying the window frees its surface, which the touching thread may still be writing.
        awaitSurfaceTouch();
        auto it = natives_.find(window);
        if (it == natives_.end()) return;
        // SDL's id has to be read while the window still exists. Events for it that are still
        // waiting then map to window 0 and are ignored.
        byNativeId_.erase(SDL_GetWindowID(it->second.window));
        SDL_DestroyWindow(it->second.window);
        natives_.erase(it);
        noInputMethod_.erase(window);
    }
    void nativeRect(WindowId window, const Rect& rect) override {
        SDL_Window* native = nativeOf(window);
        if (!native) return;
        // A new size invalidates the surface, so the touching has to be finished first.
        awaitSurfaceTouch();
        const Rect r = toNative(rect);
        SDL_SetWindowPosition(native, r.x, r.y);
        int w, h;
        SDL_GetWindowSize(native, &w, &h);
        // The size is requested only when it differs, so a plain move causes no resize. At scale
        // 1.5 and density 1, a layout width of 800 is compared as 1200.
        if (w != r.w || h != r.h) SDL_SetWindowSize(native, std::max(1, r.w), std::max(1, r.h));
    }
    // SDL's show and restore wait for the window manager's map without end, and a map request
    // that a window manager lost froze the whole program there. So the map comes first, bounded;
    // when it is late, the window shows whenever it comes (SDL sees the map among its events).
    static bool mappedInTime(SDL_Window* native) {
        // An empty answer counts as mapped, so SDL's own show or restore goes ahead; only a
        // definite false after three seconds holds it back.
        return mapWindowWithin(native, std::chrono::seconds(3)).value_or(true);
    }
    void nativeShow(WindowId window, bool visible) override {
        SDL_Window* native = nativeOf(window);
        if (!native) return;
        if (!visible) return SDL_HideWindow(native);
        if (mappedInTime(native)) SDL_ShowWindow(native);
    }
    void nativeTitle(WindowId window, const std::string& title) override {
        if (SDL_Window* native = nativeOf(window)) {
            SDL_SetWindowTitle(native, title.c_str());
            setUtf8WindowName(native, title);
        }
    }
    bool nativeMinimize(WindowId window) override {
        if (SDL_Window* native = nativeOf(window)) SDL_MinimizeWindow(native);
        return false;  // SDL_WINDOWEVENT_MINIMIZED tells when the window manager has done it
    }
    bool nativeRestore(WindowId window) override {
        SDL_Window* native = nativeOf(window);
        if (!native) return false;
        // Not mapped in time: still minimised until SDL reports the map (SDL_WINDOWEVENT_SHOWN).
        if (!mappedInTime(native)) return false;
        SDL_RestoreWindow(native);
        return true;
    }
    void nativeRaise(WindowId window) override {
        if (SDL_Window* native = nativeOf(window)) {
            SDL_RaiseWindow(native);
            SDL_SetWindowInputFocus(native);
        }
    }

    // Runs on the window thread and always returns true, because a real display can deliver input
    // at any time.
    bool waitForInput(std::optional<std::uint64_t> until) override {
        SDL_Event event;
        int got;
        if (until) {
            std::uint64_t time = now();
            // A due time of 1500 at time 1200 waits 300 ms. One already past gives 0, which only
            // polls, so a late timer is not delayed further.
            int timeout = *until > time ? static_cast<int>(*until - time) : 0;
            got = SDL_WaitEventTimeout(&event, timeout);
        } else {
            got = SDL_WaitEvent(&event);
        }
        if (!got) return true;  // a timer fell due
        // The first event ends the wait, and the loop after it empties SDL's queue, so everything
        // that arrived together is queued before the next message is taken.
        translate(event);
        while (SDL_PollEvent(&event)) translate(event);
        return true;
    }
    void wake() override {
        // SDL_PushEvent may be called from any thread. The event carries nothing: translate()
        // ignores it, and its arrival alone ends the wait.
        SDL_Event event{};
        event.type = wakeEvent_;
        SDL_PushEvent(&event);
    }

private:
    void awaitSurfaceTouch() {
        // get() waits for the thread and empties the future, so later calls return at once and
        // prepareFirstFrame() may start a new touch.
        if (surfaceTouch_.valid()) surfaceTouch_.get();
    }

    void startDrag(WindowId window, WindowDragKind kind) {
        SDL_Window* native = nativeOf(window);
        // The drag is noted only when the window manager was really asked. Otherwise translate()
        // would swallow a left release that the toolkit is waiting for.
        if (native && onX11() && startWindowManagerDrag(native, kind)) {
            dragging_ = window;
            dragReleases_ = 0;
        }
    }

    SDL_Window* nativeOf(WindowId window) const {
        auto it = natives_.find(window);
        return it == natives_.end() ? nullptr : it->second.window;
    }
    WindowId windowOf(Uint32 nativeId) const {
        auto it = byNativeId_.find(nativeId);
        return it == byNativeId_.end() ? 0 : it->second;  // stale ids of destroyed windows
    }

    static SDL_HitTestResult hitTestCallback(SDL_Window* native, const SDL_Point* point, void* data) {
        // SDL passes back the pointer given in setHitTest(). The point is in SDL units and goes
        // through pixels to layout units before the toolkit's test sees it.
        auto* self = static_cast<SdlHost*>(data);
        WindowId window = self->windowOf(SDL_GetWindowID(native));
        const WindowRecord* record = self->find(window);
        // While the toolkit holds the mouse, the whole window counts as client area, so a drag
        // inside it cannot turn into a window move.
        if (!record || !record->hitTest || self->capture_) return SDL_HITTEST_NORMAL;
        return sdlHitArea(record->hitTest(self->layoutCoordinate(self->pixelsOf(point->x)),
                                          self->layoutCoordinate(self->pixelsOf(point->y))));
    }

    // SDL's units are pixels on X11; where SDL counts in points of `density_` pixels (Wayland
    // with a scaled output), lengths are converted through pixels.
    int pixelsOf(int sdlUnits) const { return static_cast<int>(std::lround(sdlUnits * density_)); }
    // Layout units times scale give pixels, and dividing by the density gives SDL units. With
    // scale 1.5 and density 1, 100 becomes 150; with scale 2 and density 2 it stays 100.
    int toNative(int layout) const { return static_cast<int>(std::lround(layout * scale_ / density_)); }
    Rect toNative(const Rect& r) const { return {toNative(r.x), toNative(r.y), toNative(r.w), toNative(r.h)}; }
    // The inverse of toNative(), rounded to the nearest unit. At scale 1.5 and density 1, 101 goes
    // out as 152 and comes back as 101, so a size the program set is recognised when SDL reports
    // it.
    int fromNative(int sdlUnits) const {
        return static_cast<int>(std::lround(sdlUnits * density_ / scale_));
    }
    Rect fromNative(const Rect& r) const { return {fromNative(r.x), fromNative(r.y), fromNative(r.w), fromNative(r.h)}; }

    // Turns one SDL event into messages or a change of the window record. Most input is queued and
    // not handled here, so it reaches the window procedures in the order it arrived. Events whose
    // SDL id is unknown give window 0 and are ignored.
    void translate(const SDL_Event& event) {
        switch (event.type) {
        case SDL_MOUSEMOTION: {
            WindowId window = windowOf(event.motion.windowID);
            if (window)
                postMouse(window, WM_MOUSEMOVE, keyState(event.motion.state), pixelsOf(event.motion.x),
                          pixelsOf(event.motion.y));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            WindowId window = windowOf(event.button.windowID);
            if (!window) break;
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // During a drag by the window manager, left releases are counted and kept from the
            // toolkit until the next press.
            if (dragging_ == window && !down && event.button.button == SDL_BUTTON_LEFT) {
                // The first release is the one sent with the request. A second one came before
                // the window manager took the pointer: it would wait for a release that never
                // comes, with the window on the pointer.
                if (++dragReleases_ == 2)
                    if (SDL_Window* native = nativeOf(window)) cancelWindowManagerDrag(native);
                break;  // the toolkit has no press to end
            }
            // A press reaching the program means that the drag is over; clearing the mark lets the
            // release of this press through.
            if (down) dragging_ = 0;
            // SDL keeps counting quick clicks, so even counts are the double clicks: four give
            // down, double, down, double. The right button has no double-click message.
            unsigned code;
            if (event.button.button == SDL_BUTTON_LEFT)
                code = down ? (event.button.clicks % 2 == 0 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
            else if (event.button.button == SDL_BUTTON_RIGHT)
                code = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            else
                break;
            // The window is activated before its press is queued.
            if (down && active_ != window) activate(window);
            postMouse(window, code, keyState(SDL_GetMouseState(nullptr, nullptr)), pixelsOf(event.button.x),
                      pixelsOf(event.button.y));
            break;
        }
        case SDL_MOUSEWHEEL: {
            WindowId window = windowOf(event.wheel.windowID);
            if (!window) break;
            // The pointer position is asked for separately and travels in lParam in layout units.
            int x, y;
            SDL_GetMouseState(&x, &y);
            // One notch is 120, as in Win32, and a flipped direction is turned back. One notch
            // down gives -120, which the 16-bit cast below makes 0xFF88, so its sign cannot spill
            // above the upper word that holds it.
            int delta = (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1) * event.wheel.y * 120;
            WParam w = (static_cast<WParam>(static_cast<std::uint16_t>(delta)) << 16) |
                       keyState(SDL_GetMouseState(nullptr, nullptr));
            postMessage(window, WM_MOUSEWHEEL, w,
                        packPoint(layoutCoordinate(pixelsOf(x)), layoutCoordinate(pixelsOf(y))));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            WindowId window = windowOf(event.key.windowID);
            unsigned vk = virtualKeyOf(event.key.keysym.sym);
            // Keys without a code stop here; the characters they type still come through
            // SDL_TEXTINPUT.
            if (!window || !vk) break;
            bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            bool down = event.type == SDL_KEYDOWN;
            unsigned code = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
            // The lParam of 1 is a repeat count of one. A held key makes SDL send more key-down
            // events, and each is posted as a message of its own.
            postMessage(window, code, vk, 1);
            // Control characters are not text input; the platform delivers them as characters.
            if (down && !alt && (vk == VK_BACK || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB))
                postMessage(window, WM_CHAR, vk == VK_TAB ? 9 : vk, 1);
            break;
        }
        case SDL_TEXTINPUT: {
            WindowId window = windowOf(event.text.windowID);
            // Alt+letter is an accelerator, not a character.
            if (!window || (SDL_GetModState() & KMOD_ALT)) break;
            std::string text = event.text.text;
            // SDL delivers UTF-8, where a byte of 128 or more belongs to a non-ASCII character.
            // The text is judged as a whole: "ab" becomes two WM_CHAR messages, while one accented
            // letter sends the entire string as a single composition message.
            bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 128; });
            if (ascii) {
                for (unsigned char c : text) postMessage(window, WM_CHAR, c, 1);
            } else if (!noInputMethod_.count(window)) {
                Message message;
                message.window = window;
                message.code = WM_IME_COMPOSITION;
                message.text = text;
                enqueue(std::move(message));
            }
            break;
        }
        // Posting only queues, so no window procedure runs, and no window leaves windows_, while
        // the loop walks over it.
        case SDL_QUIT:
            // The session asks the program to end (SIGTERM, logout): every main window closes
            // as if its close button had been pressed.
            for (const auto& [id, record] : windows_)
                if (!record.setup.popup) postMessage(id, WM_CLOSE, 0, 0);
            break;
        // SDL sends one event per dropped file, so each path becomes its own message.
        case SDL_DROPFILE: {
            WindowId window = windowOf(event.drop.windowID);
            if (window && event.drop.file) {
                Message message;
                message.window = window;
                message.code = WM_DROPFILES;
                message.text = event.drop.file;
                enqueue(std::move(message));
            }
            // SDL allocated the path for the receiver. It is freed outside the condition, so a
            // drop on an unknown window does not leak it; the message already holds a copy.
            SDL_free(event.drop.file);
            break;
        }
        case SDL_WINDOWEVENT: {
            WindowId window = windowOf(event.window.windowID);
            if (!window) break;
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE: postMessage(window, WM_CLOSE, 0, 0); break;
            case SDL_WINDOWEVENT_LEAVE: postMessage(window, WM_MOUSELEAVE, 0, 0); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: activate(window); break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // If another window has become active in the meantime, a late loss report must not
                // deactivate that one.
                if (active_ == window) activate(0);
                break;
            case SDL_WINDOWEVENT_MINIMIZED: noteMinimized(window, true); break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN: noteMinimized(window, false); break;
            case SDL_WINDOWEVENT_EXPOSED:
                // The surface still holds the last frame, so it is sent again without asking the
                // toolkit to draw.
                if (SDL_Window* native = nativeOf(window)) SDL_UpdateWindowSurface(native);
                break;
            case SDL_WINDOWEVENT_MOVED:
                // The window has already moved on the screen, so only the record is updated;
                // nativeRect() is not called, which would send the position back to the window
                // manager.
                if (WindowRecord* record = find(window)) {
                    record->rect.x = fromNative(event.window.data1);
                    record->rect.y = fromNative(event.window.data2);
                }
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                if (WindowRecord* record = find(window)) {
                    Rect rect = record->rect;
                    rect.w = fromNative(event.window.data1);
                    rect.h = fromNative(event.window.data2);
                    // SDL reports sizes set by the program as well. They convert back to the
                    // recorded size and stop here; a size chosen by the user or the window manager
                    // goes on to applyRect().
                    if (rect.w != record->rect.w || rect.h != record->rect.h)
                        applyRect(window, rect, record->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
                }
                break;
            }
            break;
        }
        default: break;
        }
    }

    Uint32 wakeEvent_;
    // Holds only windows SDL really created; an id known to the base class may be absent.
    std::map<WindowId, Native> natives_;
    std::map<Uint32, WindowId> byNativeId_;
    std::map<CursorKind, SDL_Cursor*> cursors_;
    std::set<WindowId> noInputMethod_;
    WindowId dragging_ = 0;  // the window the window manager was last asked to move or size
    int dragReleases_ = 0;   // left releases seen since
    // Measured once before construction and not updated afterwards.
    double density_;
    // Valid from prepareFirstFrame() until awaitSurfaceTouch() collects it. Code that resizes,
    // frees or draws into a surface must call awaitSurfaceTouch() first.
    std::future<void> surfaceTouch_;
};

constexpr const char* kApplicationId = "org.korvana.Korvana";
constexpr const char* kWindowClassVariables[] = {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"};

// Pixels per SDL unit: 1 on X11; on Wayland SDL counts in points of the output's scale.
double pixelDensity() {
    // The driver's name is known only after SDL_Init, so this must run after it.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "wayland") != 0) return 1;
    // The probe stays hidden. It needs the high-DPI flag, because without it SDL gives the same
    // size in points and in pixels.
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!probe) return 1;
    int points = 0, pixels = 0, height = 0;
    SDL_GetWindowSize(probe, &points, &height);
    SDL_GetWindowSizeInPixels(probe, &pixels, &height);
    SDL_DestroyWindow(probe);
    // 64 points shown as 96 pixels give 1.5. A result that is not larger than the point size, or a
    // failed query that leaves the zeros, counts as 1.
    return points > 0 && pixels > points ? static_cast<double>(pixels) / points : 1;
}

}  // namespace

std::unique_ptr<Host> createSdlHost(std::string& error) {
    // Without this SDL recreates the X window behind the surface on first use.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The press that brings a window to the front under a window manager is an ordinary press
    // (SDL drops it otherwise), so a message box's button answers the first click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The two hints above are set before SDL starts, so they hold for the first window too.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("无法打开显示：") + SDL_GetError();
        return nullptr;
    }
    keepRunningOnXErrors();
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool headless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    // SDL can end up on a driver that shows nothing. That is accepted only when SDL_VIDEODRIVER
    // names this very driver, as in a run set to "offscreen"; otherwise the user would have a
    // program running without a visible window.
    if (headless && !(asked && std::strcmp(asked, driver) == 0)) {
        // No SdlHost exists yet whose destructor would shut SDL down.
        SDL_Quit();
        error = "找不到显示器：请在图形桌面中运行（未设置 DISPLAY）。";
        return nullptr;
    }
    // The density is measured while SDL is running and before any real window exists. From here on
    // the host owns SDL.
    return std::make_unique<SdlHost>(pixelDensity());
}

VideoStartEnvironment::VideoStartEnvironment() {
    for (const char* variable : kWindowClassVariables) setUnlessSet(variable, kApplicationId);
    // The returns from here on give up only the Compose cache; the window class variables are
    // already set.
    if (std::getenv("XCOMPOSECACHE")) return;
    std::error_code error;
    // The error_code overload does not throw: a missing or unreadable folder simply counts as
    // absent.
    if (const auto home = homeFolder(); !home.empty() && std::filesystem::is_directory(home / ".compose-cache", error))
        return;
    const std::filesystem::path korvanaCache = userCacheFolder();
    if (!korvanaCache.is_absolute()) return;  // no home: no folder of the user's to keep it in
    const std::filesystem::path cache = korvanaCache / "compose";
    // libX11 reads "folder=name": a folder with "=" in its path cannot be named.
    if (cache.native().find('=') != std::string::npos) return;
    // A failure here is not checked, because the mkdir below then fails as well and ends the
    // attempt. Only the last folder is made separately, so that it alone gets mode 0700.
    std::filesystem::create_directories(cache.parent_path(), error);
    // EEXIST is the normal case from the second start on; the mode of an existing folder is left
    // as it is.
    if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) return;
    setUnlessSet("XCOMPOSECACHE", cache.native());
}

void VideoStartEnvironment::setUnlessSet(const char* variable, const std::string& value) {
    // A variable that is set but empty counts as the user's choice and stays. Only names set here
    // are recorded, and as bare pointers, so callers must pass strings that outlive this object,
    // such as literals.
    if (!std::getenv(variable) && setenv(variable, value.c_str(), 0) == 0) set_.push_back(variable);
}

VideoStartEnvironment::~VideoStartEnvironment() {
    // Removes only what setUnlessSet() added, so values from the user's environment survive.
    for (const char* variable : set_) unsetenv(variable);
}

}  // namespace korvana
