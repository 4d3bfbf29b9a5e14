#pragma once
// The window object: takes over a host window, paints it from its own buffers and routes input,
// timers and focus to its drawn controls.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/redraw_queue.h"

namespace korvana {

class Ex_Label;
class Ex_CaptionButton;

struct AttachOptions {
    std::optional<std::string> backgroundImage{};  // image file bytes
    ImagePtr decodedBackground{};  // backgroundImage decoded already (elsewhere, meanwhile): not decoded again
    std::optional<Rgb> backgroundColour{};          // -1 (0xFFFFFFFF) = none
    std::optional<int> flags{};
    std::optional<int> layeredAlpha{};  // -1 = ordinary window
    std::optional<int> imageMode{};     // 0 natural, 1 stretched, 2 centred
    std::optional<int> frameStyle{};    // 1 plain image, other values the rounded frame (7)
    std::optional<bool> animate{};
    std::optional<bool> resizable{};
    std::optional<bool> dragByClient{};
    std::optional<int> reserved32{};
    std::optional<bool> blur{};
    std::optional<RectF> sliceRect{};  // left, top, right, bottom of the stretching part
    std::optional<WindowId> skinOwner{};
};

inline constexpr Rgb kNoColour = 0xFFFFFFFF;

class Ex_Window {
public:
    using PaintHook = std::function<void(Ex_Window&, Graphics&, int width, int height)>;
    using MessageHook = std::function<LResult(Ex_Window&, unsigned, WParam, LParam)>;
    using SizeHook = std::function<void(Ex_Window&, int width, int height)>;
    using ControlHook = std::function<void(Ex_Window&, Ex_Control*, WParam, LParam, int kind)>;

    Ex_Window();
    ~Ex_Window();
    Ex_Window(const Ex_Window&) = delete;
    Ex_Window& operator=(const Ex_Window&) = delete;

    LResult WindowProc(unsigned message, WParam w, LParam l);
    void InvalidateRect(const RectF& rect, int placement);
    void ShowTooltipFor(Ex_Control* control, const std::string& text);
    void OnSysKey(WParam key);
    void OnKeyDown(WParam key, LParam l);
    void Detach();
    void OnSize();
    bool RegisterAccelerator(Ex_Control* control, unsigned character);
    void OnTimer(WParam id);
    void OnMouse(unsigned message, WParam w, LParam l);
    bool HitResizeBorder(unsigned message, LParam l);
    // A press on an empty spot or the sizing border asks the window manager to move or size the
    // window only once the pointer has moved a few units with the button held: a window manager
    // asked on a quick tap whose release has already come keeps the window on the pointer.
    bool FollowWindowDrag(unsigned message, WParam w, LParam l);
    bool Attach(WindowId window, const AttachOptions& options = {});
    bool DragByClient(std::optional<bool> value = std::nullopt);
    int FrameStyle(std::optional<int> value = std::nullopt);
    void SetBackground(std::optional<std::string> imageBytes, std::optional<Rgb> colour, int redrawMode);
    // The same with the picture decoded: nullopt keeps the current one.
    void SetBackgroundImage(std::optional<ImagePtr> image, std::optional<Rgb> colour, int redrawMode);
    void LayoutCaption();
    Argb ShadowColour(std::optional<Argb> value = std::nullopt);
    void SetFocus(Ex_Control* control, bool fromMouse);
    void RedrawRect(std::optional<RectF> rect = std::nullopt);
    // afterFirstFrame runs once the first visible frame is on the screen, while the effect goes on.
    void ShowAnimated(int effect, std::optional<int> durationMs = std::nullopt,
                      const std::function<void()>& afterFirstFrame = {});
    void SetCloseEffect(int effect) { closeEffect_ = effect; }
    CursorKind DefaultCursor(std::optional<CursorKind> value = std::nullopt);

    void OnPaintBackground(PaintHook hook) { paintBackgroundHook_ = std::move(hook); }
    void OnMessage(MessageHook hook) { messageHook_ = std::move(hook); }
    void OnResized(SizeHook hook) { sizeHook_ = std::move(hook); }
    void OnPress(ControlHook hook) { pressHook_ = std::move(hook); }
    void OnRelease(ControlHook hook) { releaseHook_ = std::move(hook); }
    void OnClick(ControlHook hook) { clickHook_ = std::move(hook); }
    void OnDoubleClick(ControlHook hook) { doubleClickHook_ = std::move(hook); }
    void OnRightDown(ControlHook hook) { rightDownHook_ = std::move(hook); }
    void OnRightUp(ControlHook hook) { rightUpHook_ = std::move(hook); }
    void OnMouseLeave(ControlHook hook) { mouseLeaveHook_ = std::move(hook); }
    void OnMouseEnter(ControlHook hook) { mouseEnterHook_ = std::move(hook); }
    void OnGotFocus(ControlHook hook) { gotFocusHook_ = std::move(hook); }
    void OnLostFocus(ControlHook hook) { lostFocusHook_ = std::move(hook); }

    // Record fields others read.
    WindowId window() const { return window_; }
    ControlHandle self() const { return reinterpret_cast<ControlHandle>(this); }
    bool attached() const { return window_ != 0; }
    bool busy() const { return busy_; }
    Ex_Control* focused() const { return focused_; }
    Ex_Control* hot() const { return hot_; }
    Ex_Control* keyboardFocus() const { return keyboardFocus_; }
    void clearKeyboardFocus() { keyboardFocus_ = nullptr; }
    Ex_Control* firstControl() const { return firstControl_; }
    Ex_Control* lastControl() const { return lastControl_; }
    int flags() const { return flags_; }
    Rgb themeColour() const { return themeColour_; }
    int frameStyle() const { return frameStyle_; }
    int layeredAlpha() const { return layeredAlpha_; }
    int imageMode() const { return imageMode_; }
    bool animate() const { return animate_; }
    bool blur() const { return blur_; }
    RectF sliceRect() const { return sliceRect_; }
    int width() const { return clientW_; }  // layout units
    int height() const { return clientH_; }
    double scale() const { return scale_; }  // pixels per layout unit of the buffers
    const Bitmap& composition() const { return compose_; }
    const Bitmap& background() const { return background_; }
    const std::vector<Ex_CaptionButton*>& captionButtons() const;
    Ex_Label* titleLabel() const;
    // The background's picture: decoded again from its bytes when it was let go after drawing.
    ImagePtr backgroundPicture() const;
    const std::string& tooltip() const { return tooltip_; }
    WindowId tooltipWindow() const { return tooltipWindow_; }
    Ex_RedrawQueue& redrawQueue() { return redrawQueue_; }
    // Window properties ("Ex_Wnd_Flags" and the popup ones).
    std::intptr_t property(const std::string& name) const;
    void setProperty(const std::string& name, std::intptr_t value);
    void removeProperty(const std::string& name);

    // The object attached to a host window, if any.
    static Ex_Window* fromWindow(WindowId window);
    // Takes every window's tooltip away (and the one about to show): a menu or box is opening
    // over them.
    static void HideTooltips();
    static Ex_Window* fromHandle(ControlHandle handle);

    // Composes a rectangle of the window (background, then the controls bottom to top) and
    // copies it to the screen unless told not to.
    void ComposeRect(const RectF& rect, bool toScreen = true);
    void presentAll();

private:
    friend class Ex_Control;
    friend class Ex_RedrawQueue;
    struct CaptionParts;

    void composeControls(Graphics& g, Ex_Control* first, const RectF& rect, bool fullRepaint);
    void presentRect(const RectF& rect);
    // The whole pixels of the buffers a layout rectangle touches.
    korvana::Rect pixelBounds(const RectF& rect) const;
    void presentPixels(const Bitmap& buffer, WindowId window);
    void createBuffers();
    void drawFrameAndBackground(Graphics& g);
    void toggleMaximize();
    void mouseEnterStep(Ex_Control* control, WParam w, LParam l);
    void clickControl(Ex_Control* control, WParam w, LParam l);
    Ex_Control* hitTest(float x, float y) const;
    HitArea hostHitTest(int x, int y);
    void playCloseEffect();
    // Ends a busy spell: what was drawn meanwhile reaches the composition.
    void endBusy();
    void showTooltipWindow(const std::string& text);
    // The tooltip's delay timer: an identifier no control can have (handles are aligned addresses).
    std::uintptr_t tooltipTimer() const { return self() + 1; }
    // Presents count frames; frame draws each into the buffer it is given, or, given none (a fade
    // that only the screen's opacity makes, drawn == false), leaves it the composition itself.
    // afterFirstFrame runs once the first frame held on the screen (one with a pause after it)
    // is presented.
    void playFrames(int count, const std::function<void(Graphics*, int frame, int& pauseMs)>& frame,
                    const std::function<void()>& afterFirstFrame = {}, bool drawn = true);
    void windowFadeTick();
    void destroyTree(Ex_Control* first);
    void forgetControl(Ex_Control* control);
    LResult callOld(unsigned message, WParam w, LParam l);

    WindowId window_ = 0;
    korvana::WindowProc oldProc_;
    Ex_Control* focused_ = nullptr;
    Ex_Control* hot_ = nullptr;
    Ex_Control* pressedControl_ = nullptr;
    bool pressed_ = false;
    struct WindowDrag {
        unsigned message;  // WM_NCLBUTTONDOWN (move) or WM_SYSCOMMAND (size)
        WParam w;
        LParam at;
    };
    std::optional<WindowDrag> windowDrag_{};
    bool busy_ = false;
    Bitmap compose_;
    Bitmap background_;
    WindowId skinOwner_ = 0;
    ImagePtr backgroundImage_;     // while the background is drawn, or when it has no bytes
    std::string backgroundBytes_;  // the file backgroundImage_ is decoded from; empty: none
    Rgb themeColour_ = makeRgb(0, 136, 255);
    Ex_Control* firstControl_ = nullptr;
    Ex_Control* lastControl_ = nullptr;
    int flags_ = 0;
    int frameStyle_ = 7;
    int layeredAlpha_ = -1;
    int imageMode_ = 0;
    Argb shadowColour_ = argb(255, 0, 0, 0);
    bool resizable_ = false;
    bool dragByClient_ = true;
    int reserved32_ = 1;
    int closeEffect_ = 0;
    int clientW_ = 0, clientH_ = 0;
    double scale_ = 1;
    std::optional<Path> windowRegion_{};
    Ex_Control* focusByMouse_ = nullptr;
    bool blur_ = false;
    bool animate_ = true;
    CursorKind defaultCursor_ = CursorKind::Arrow;
    RectF sliceRect_;
    std::optional<Bitmap> fadeBuffer_{};
    int fadeAlpha_ = 255;
    bool tracking_ = false;
    std::vector<std::pair<Ex_Control*, unsigned>> accelerators_;
    std::unique_ptr<CaptionParts> caption_;
    Ex_RedrawQueue redrawQueue_;
    Ex_Control* keyboardFocus_ = nullptr;
    std::string tooltip_;
    WindowId tooltipWindow_ = 0;
    Ex_Control* tooltipControl_ = nullptr;
    int mouseX_ = 0, mouseY_ = 0;  // the last mouse position, where a tooltip appears
    std::deque<RectF> postedRects_;
    std::vector<RectF> deferredRects_;  // invalidated while busy
    std::vector<std::pair<std::string, std::intptr_t>> properties_;

    PaintHook paintBackgroundHook_;
    MessageHook messageHook_;
    SizeHook sizeHook_;
    ControlHook pressHook_, releaseHook_, clickHook_, doubleClickHook_, rightDownHook_,
        rightUpHook_, mouseLeaveHook_, mouseEnterHook_, gotFocusHook_, lostFocusHook_;
};

}  // namespace korvana
