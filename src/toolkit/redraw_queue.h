#pragma once
// The window's list of rectangles waiting to be composed.
#include <deque>

#include "toolkit/types.h"

namespace korvana {

class Ex_RedrawQueue {
public:
    void Init(Ex_Window* window);
    void Clear();
    // placement 0 appends, 2 puts first, 1 composes and copies at once.
    void Add(const RectF& rect, int placement);
    bool IsIdle() const { return !drawing_; }
    void Process();

private:
    Ex_Window* window_ = nullptr;
    std::deque<RectF> entries_;
    bool drawing_ = false;
};

}  // namespace korvana
