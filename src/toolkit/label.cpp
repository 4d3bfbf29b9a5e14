/*
 * Turns stored caption settings into a picture of the label. Create copies the options, with
 * defaults for unset ones, into members and registers the control last, so an early paint already
 * finds the font and format ready. The value methods store and then call Paint at once, while
 * paint events arrive through OnEvent. Both paths end in Paint, which returns without drawing
 * until the control is initialised.
 */
#include "toolkit/label.h"

#include "toolkit/text_control.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"

namespace korvana {

ControlHandle Ex_Label::Create(ParentRef parent, float x, float y, float w, float h, const LabelOptions& o) {
    text_ = o.text.value_or("");
    textColour_ = o.textColour.value_or(argb(210, 0, 0, 0));
    gradient_ = o.gradientDirection.value_or(-1);
    background1_ = o.background1.value_or(0);
    background2_ = o.background2.value_or(0);
    multiLine_ = o.multiLine.value_or(false);
    autoContrast_ = o.autoContrast.value_or(false);
    font_ = controlFont(o.fontName, o.fontSize, o.fontStyle);
    format_.Create(multiLine_ ? StringFormatFlagsLineLimit : StringFormatFlagsNoWrap);
    format_.Align(o.align.value_or(StringAlign::Near));
    format_.Trimming(o.trimming.value_or(StringTrimming::None));
    effect_ = o.effect.value_or(0);
    effectColour_ = o.effectColour.value_or(0);
    border_ = o.border.value_or(0);
    // LabelOptions has no vertical alignment, so creating the label again goes back to centred;
    // call VerticalAlign after Create.
    verticalAlign_ = 1;
    return InitControl(parent, {x, y, w, h}, KIND_LABEL, o.visible, false, std::nullopt, 0);
}

LResult Ex_Label::OnEvent(unsigned event, WParam, LParam) {
    if (event == EV_PAINT || event == EV_FULL_REPAINT) Paint();
    return -1;
}

std::string Ex_Label::Caption(std::optional<std::string> text) {
    if (text) {
        text_ = *text;
        Paint();
    }
    return text_;
}

Argb Ex_Label::TextColour(std::optional<Argb> value) {
    if (value) {
        textColour_ = *value;
        Paint();
    }
    return textColour_;
}

int Ex_Label::VerticalAlign(std::optional<int> value) {
    if (value) {
        verticalAlign_ = *value;
        Paint();
    }
    return verticalAlign_;
}

void Ex_Label::Paint() {
    if (!initialized()) return;
    Graphics* g = BeginPaint();
    if (!g) return;
    const float w = rect().w, h = rect().h;
    if (gradient_ != -1) FillGradient(*g, {0, 0, w, h}, background1_, background2_, gradient_);
    RectF box{2, 2, w - 4, h - 4};
    // A single line gets a box as tall as its measured text. With h 30 and textH 14 the box starts
    // at y 2 for top, 8 for centred and 14 for bottom. Multi-line text keeps the full inset box
    // and ignores verticalAlign_.
    if (!multiLine_) {
        float textH = MeasureText(*g, text_, font_, format_.Handle(), {0, 0, box.w, 0}).h;
        if (verticalAlign_ == 0) box = {2, 2, w - 4, textH};
        else if (verticalAlign_ == 2) box = {2, h - 2 - textH, w - 4, textH};
        else box = {2, (h - textH) / 2, w - 4, textH};
    }
    // Contrast mode replaces the colour but still passes on the alpha of textColour_.
    Argb colour = autoContrast_ ? contrastingTextColour(*owner(), rect(), alphaOf(textColour_)) : textColour_;
    DrawText(*g, box, text_, font_, colour, format_.Handle(), effect_, effectColour_);
    if (border_) DrawFrameRect(*g, {0, 0, w, h}, border_);
    EndPaint();
}

}  // namespace korvana
