/*
 * A text control and the options it is created from. Unset options fall back in Create to the same
 * values as the member initialisers here. Caption, TextColour and VerticalAlign each read and
 * write: without an argument they just return the value, with one they store it, repaint and
 * return it.
 */
#pragma once
#include "toolkit/control.h"

namespace korvana {

struct LabelOptions {
    std::optional<std::string> text{};
    std::optional<Argb> textColour{};      // black at alpha 210
    std::optional<int> gradientDirection{};  // -1 none, 0 horizontal, 1 vertical
    std::optional<Argb> background1{};
    std::optional<Argb> background2{};
    std::optional<bool> multiLine{};
    std::optional<bool> autoContrast{};
    std::optional<std::string> fontName{};
    std::optional<float> fontSize{};
    std::optional<int> fontStyle{};
    std::optional<StringAlign> align{};
    std::optional<StringTrimming> trimming{};
    std::optional<int> effect{};
    std::optional<Argb> effectColour{};
    // Unset or 0 draws no frame.
    std::optional<std::uint32_t> border{};  // frame style or colour
    std::optional<bool> visible{};
};

class Ex_Label : public Ex_Control {
public:
    ControlHandle Create(ParentRef parent, float x, float y, float w, float h, const LabelOptions& options = {});
    LResult OnEvent(unsigned event, WParam w, LParam l) override;
    std::string Caption(std::optional<std::string> text = std::nullopt);
    Argb TextColour(std::optional<Argb> value = std::nullopt);
    // 0 top, 1 centred, 2 bottom
    int VerticalAlign(std::optional<int> value = std::nullopt);
    // Does nothing before Create has succeeded, so the value methods may be called earlier.
    void Paint();

private:
    std::string text_;
    Argb textColour_ = argb(210, 0, 0, 0);
    int gradient_ = -1;
    Argb background1_ = 0, background2_ = 0;
    bool multiLine_ = false;
    bool autoContrast_ = false;
    Font font_;
    Ex_StringFormat format_;
    int effect_ = 0;
    Argb effectColour_ = 0;
    std::uint32_t border_ = 0;
    // Has an effect only while multiLine_ is false.
    int verticalAlign_ = 1;
};

}  // namespace korvana
