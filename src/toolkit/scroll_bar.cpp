/*
 * Draws a scroll bar with two arrows and a thumb, and turns mouse input into a position. Clicks
 * and drags go through scrollTo, which reports a changed position to the onScroll_ handler;
 * SetRange and Position move the thumb without reporting. Painting and hit testing both take the
 * thumb from the same calculation, so the part that is drawn is the part that can be grabbed.
 */
#include "toolkit/scroll_bar.h"

#include <algorithm>

#include "toolkit/window.h"

namespace korvana {

ControlHandle Ex_ScrollBar::Create(ParentRef parent, float x, float y, float w, float h, int orientation,
                                   std::optional<bool> visible) {
    orientation_ = orientation;
    return InitControl(parent, {x, y, w, h}, KIND_SCROLL_BAR, visible, false, std::nullopt, 60);
}

void Ex_ScrollBar::SetRange(int maximum, int page, int line) {
    maximum_ = std::max(0, maximum);
    page_ = std::max(1, page);
    line_ = std::max(1, line);
    // A shrinking range pulls the position back with it: maximum 100 and page 30 allow 0 to 70.
    // When the page covers everything, only 0 is left.
    position_ = std::clamp(position_, 0, std::max(0, maximum_ - page_));
    Paint();
}

int Ex_ScrollBar::Position(std::optional<int> value) {
    if (value) {
        position_ = std::clamp(*value, 0, std::max(0, maximum_ - page_));
        Paint();
    }
    return position_;
}

void Ex_ScrollBar::scrollTo(int position) {
    int old = position_;
    Position(position);
    // Position() may clamp the request, so the stored value is compared and passed on; a step past
    // either end reports nothing.
    if (position_ != old && onScroll_) onScroll_(position_);
}

// Ten pixels at both ends belong to the arrows. With height 220, maximum 1000, page 250 and
// position 375, the track is 200, the thumb 50 and its offset 10 + 150 * 375 / 750 = 85.
RectF Ex_ScrollBar::thumb() const {
    const RectF& r = rect();
    float length = vertical() ? r.h - 20 : r.w - 20;
    float size = maximum_ > page_ ? std::max(12.0f, length * page_ / maximum_) : length;
    int range = std::max(1, maximum_ - page_);
    float offset = 10 + (length - size) * position_ / range;
    return vertical() ? RectF{1, offset, r.w - 2, size} : RectF{offset, 1, size, r.h - 2};
}

void Ex_ScrollBar::Paint() {
    if (!initialized()) return;
    Graphics* g = BeginPaint();
    if (!g) return;
    const float w = rect().w, h = rect().h;
    g->fillRect({0, 0, w, h}, argb(60, 255, 255, 255));
    FillRoundRect(*g, thumb(), 3, hot_ || dragging_ ? argb(170, 0, 0, 0) : argb(110, 0, 0, 0));
    Argb arrow = argb(150, 0, 0, 0);
    Path first, second;
    if (vertical()) {
        first.addPolygon({{w / 2, 2}, {w - 2, 8}, {2, 8}});
        second.addPolygon({{2, h - 8}, {w - 2, h - 8}, {w / 2, h - 2}});
    } else {
        first.addPolygon({{2, h / 2}, {8, 2}, {8, h - 2}});
        second.addPolygon({{w - 8, 2}, {w - 2, h / 2}, {w - 8, h - 2}});
    }
    g->fillPath(first, arrow);
    g->fillPath(second, arrow);
    EndPaint();
}

LResult Ex_ScrollBar::OnEvent(unsigned event, WParam, LParam l) {
    const RectF& r = rect();
    float along = vertical() ? static_cast<float>(pointY(l)) - r.y : static_cast<float>(pointX(l)) - r.x;
    float length = vertical() ? r.h : r.w;
    switch (event) {
    case EV_PAINT:
    case EV_FULL_REPAINT: Paint(); break;
    case EV_PRESS_QUERY: return 1;
    case EV_MOUSE_ENTER:
        hot_ = true;
        Paint();
        break;
    case EV_MOUSE_LEAVE:
        hot_ = false;
        Paint();
        break;
    case WM_LBUTTONDOWN: {
        RectF t = thumb();
        float start = vertical() ? t.y : t.x, size = vertical() ? t.h : t.w;
        if (along < 10) scrollTo(position_ - line_);
        else if (along >= length - 10) scrollTo(position_ + line_);
        else if (along < start) scrollTo(position_ - page_);
        else if (along >= start + size) scrollTo(position_ + page_);
        else {
            dragging_ = true;
            dragStart_ = along;
            dragPosition_ = position_;
        }
        break;
    }
    case WM_MOUSEMOVE:
        if (dragging_) {
            RectF t = thumb();
            // The move is measured from the press point, so rounding does not build up: with 150
            // pixels of room and a range of 750, 10 pixels move 50. Without room the thumb fills
            // the track and the division must be skipped.
            float room = length - 20 - (vertical() ? t.h : t.w);
            if (room > 0) scrollTo(dragPosition_ + static_cast<int>((along - dragStart_) * (maximum_ - page_) / room));
        }
        break;
    case WM_LBUTTONUP:
        dragging_ = false;
        Paint();
        break;
    default: break;
    }
    return -1;
}

}  // namespace korvana
