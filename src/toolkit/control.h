#pragma once
// The common control record and its operations. A control is not a host window: it is a rectangle
// with its own bitmap in a tree of controls that belongs to one Ex_Window. The program owns the
// control objects; the tree only links them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/types.h"

namespace korvana {

// Where a control is created: on a window (top level) or inside another control.
struct ParentRef {
    ParentRef(Ex_Window& w) : window(&w) {}
    ParentRef(Ex_Control& c) : control(&c) {}
    Ex_Window* window = nullptr;
    Ex_Control* control = nullptr;
};

class Ex_Control {
public:
    Ex_Control();
    virtual ~Ex_Control();
    Ex_Control(const Ex_Control&) = delete;
    Ex_Control& operator=(const Ex_Control&) = delete;

    // Links the control as the top-most child of its parent, makes its bitmap and sends the
    // create and (when visible) paint events. Returns the handle, or 0 when the parent control
    // belongs to another window than the one given.
    ControlHandle InitControl(ParentRef parent, RectF rect, int kind,
                              std::optional<bool> visible = std::nullopt,
                              std::optional<bool> pressable = std::nullopt,
                              std::optional<CursorKind> cursor = std::nullopt,
                              std::optional<int> fadeInterval = std::nullopt);
    ControlHandle Handle() const { return self_; }
    WindowId WindowHandle() const;
    Ex_Control* Parent() const { return parent_; }
    void SetParent(Ex_Control* parent);
    void Destroy();
    RectF Rect(std::optional<RectF> rect = std::nullopt);
    bool Visible(std::optional<bool> value = std::nullopt);
    bool Disabled(std::optional<bool> value = std::nullopt);
    bool Pressable(std::optional<bool> value = std::nullopt);
    bool IsFocused();
    void Redraw();
    void Invalidate();
    void Move(std::optional<float> x, std::optional<float> y, std::optional<float> w = std::nullopt,
              std::optional<float> h = std::nullopt, std::optional<bool> redraw = std::nullopt);
    std::string TooltipText(std::optional<std::string> text = std::nullopt, bool showNow = false);
    void ShowTooltip(const std::string& text);
    void HookEvent(unsigned event, EventHandler handler);
    ControlHandle Self() const { return self_; }
    int Alpha(std::optional<int> value = std::nullopt, bool redraw = true);
    int FadeAlpha(std::optional<int> value = std::nullopt);
    int FadeInterval(std::optional<int> value = std::nullopt);
    LResult SendEvent(unsigned event, WParam w, LParam l);
    std::optional<CursorKind> Cursor(std::optional<CursorKind> cursor = std::nullopt);
    std::string Tag(std::optional<std::string> value = std::nullopt);
    int Left(std::optional<int> value = std::nullopt);
    int Top(std::optional<int> value = std::nullopt);
    int Width(std::optional<int> value = std::nullopt);
    int Height(std::optional<int> value = std::nullopt);
    void SetZOrder(int position, bool redraw = true);
    void Unlink();

    // The kind's own event procedure.
    virtual LResult OnEvent(unsigned event, WParam w, LParam l);

    // Record fields the window works with.
    int kind() const { return kind_; }
    bool initialized() const { return self_ != 0; }
    bool visible() const { return visible_; }
    bool disabled() const { return disabled_; }
    bool pressable() const { return pressable_; }
    Ex_Window* owner() const { return owner_; }
    Ex_Control* firstChild() const { return firstChild_; }
    Ex_Control* lastChild() const { return lastChild_; }
    Ex_Control* previous() const { return previous_; }
    Ex_Control* next() const { return next_; }
    const RectF& rect() const { return rect_; }
    const RectF& oldRect() const { return oldRect_; }
    const Bitmap& bitmap() const { return bitmap_; }
    const Bitmap* fadeSnapshot() const { return fadeSnapshot_ ? &*fadeSnapshot_ : nullptr; }
    int alpha() const { return alpha_; }
    int fadeAlpha() const { return fadeAlpha_; }
    const std::string& tooltipText() const { return tooltipText_; }

    // Looks a live control up by its handle (timers name controls by handle).
    static Ex_Control* fromHandle(ControlHandle handle);

protected:
    // The painting protocol: begin clears the bitmap (keeping a snapshot when a fade starts),
    // end queues the rectangle for composition and starts the fade timer.
    Graphics* BeginPaint();
    void EndPaint();
    Graphics& graphics() { return *graphics_; }
    void setKind(int kind) { kind_ = kind; }
    void recreateBitmap();
    void makeBitmap();
    void fadeTick();  // one step of a running fade

private:
    friend class Ex_Window;
    void linkAsLast(Ex_Control** first, Ex_Control** last);
    void moveBy(float dx, float dy);

    WindowId window_ = 0;
    ControlHandle self_ = 0;
    Ex_Control* parent_ = nullptr;
    bool visible_ = true;
    bool disabled_ = false;
    bool pressable_ = true;
    std::optional<CursorKind> cursor_;
    std::vector<std::pair<unsigned, EventHandler>> hooks_;
    RectF rect_;
    std::string tooltipText_;
    std::string tag_;
    int kind_ = 0;
    Ex_Control* firstChild_ = nullptr;
    Ex_Control* lastChild_ = nullptr;
    Ex_Control* previous_ = nullptr;
    Ex_Control* next_ = nullptr;
    int fadeAlpha_ = 255;
    Bitmap bitmap_;
    std::unique_ptr<Graphics> graphics_;
    Ex_Window* owner_ = nullptr;
    int alpha_ = 255;
    std::optional<Bitmap> fadeSnapshot_;
    int fadeInterval_ = 0;
    RectF oldRect_;
};

}  // namespace korvana
