#pragma once
#include <functional>

#include "toolkit/control.h"

namespace korvana {

// A 10-pixel scroll bar, child of a list view or an edit box; moving it reports to the parent.
class Ex_ScrollBar : public Ex_Control {
public:
    ControlHandle Create(ParentRef parent, float x, float y, float w, float h, int orientation,
                         std::optional<bool> visible = std::nullopt);
    LResult OnEvent(unsigned event, WParam w, LParam l) override;
    // range: 0 .. maximum - page; position is clamped into it
    void SetRange(int maximum, int page, int line);
    int Position(std::optional<int> value = std::nullopt);
    void onScroll(std::function<void(int position)> handler) { onScroll_ = std::move(handler); }

private:
    void Paint();
    RectF thumb() const;
    void scrollTo(int position);
    bool vertical() const { return orientation_ == 2; }
    int orientation_ = 2;
    int maximum_ = 0, page_ = 1, line_ = 1, position_ = 0;
    bool dragging_ = false;
    float dragStart_ = 0;
    int dragPosition_ = 0;
    bool hot_ = false;
    std::function<void(int)> onScroll_;
};

}  // namespace korvana
