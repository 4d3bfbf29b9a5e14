#pragma once
#include "toolkit/control.h"

namespace korvana {

// One button of the window's caption (close, maximise, minimise, or one that only raises events).
class Ex_CaptionButton : public Ex_Control {
public:
    ControlHandle Create(ParentRef parent, float x, float y, float w, float h, int code,
                         std::optional<bool> visible = std::nullopt);
    LResult OnEvent(unsigned event, WParam w, LParam l) override;
    int Code() const { return code_; }

private:
    void Paint(int state, int startAlpha);
    int code_ = 4;
    int state_ = 0;
};

}  // namespace korvana
