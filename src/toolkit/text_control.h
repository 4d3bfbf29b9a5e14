#pragma once
// Controls with a caption: the button and its derivatives.
#include <functional>

#include "toolkit/control.h"

namespace korvana {

struct ButtonOptions {
    std::optional<std::string> caption{};
    std::optional<Argb> textColour{};  // black at alpha 210
    std::optional<std::string> fontName{};
    std::optional<float> fontSize{};  // 12
    std::optional<int> fontStyle{};   // 0
    std::optional<int> effect{};      // 0; 3 glow, 4 outline
    std::optional<Argb> effectColour{};
    std::optional<int> rounded{};  // the window's frame style
    std::optional<bool> visible{};
};

enum TextControlState : int { StateDisabled = -1, StateNormal = 0, StateHover = 1, StatePressed = 2, StateFocused = 3 };

class Ex_TextControl : public Ex_Control {
public:
    LResult OnEvent(unsigned event, WParam w, LParam l) override;
    void MeasureCaption();
    ControlHandle Create(ParentRef parent, float x, float y, float w, float h, const ButtonOptions& options = {});
    std::string Caption(std::optional<std::string> caption = std::nullopt);
    Argb TextColour(std::optional<Argb> value = std::nullopt);
    int Effect(std::optional<int> value = std::nullopt);
    std::string FontName(std::optional<std::string> value = std::nullopt);
    int FontStyle(std::optional<int> value = std::nullopt);
    float FontSize(std::optional<float> value = std::nullopt);
    const korvana::Font& Font(std::optional<korvana::Font> value = std::nullopt);
    Ex_StringFormat& StringFormat() { return format_; }
    Argb EffectColour(std::optional<Argb> value = std::nullopt);
    int Rounded(std::optional<int> value = std::nullopt);
    bool AutoContrast(std::optional<bool> value = std::nullopt);
    void FreeFont();
    void Paint(int state, int startAlpha);
    int state() const { return state_; }
    float captionWidth() const { return captionW_; }

protected:
    virtual bool CustomBody() { return false; }
    // Draws kind-specific parts; may move the caption box. Returns true when it drew its own
    // focus mark.
    virtual bool PaintExtra(Graphics&, RectF&) { return false; }
    virtual LResult PreEvent(unsigned, WParam, LParam) { return -1; }
    Argb effectiveTextColour();
    void repaint() { Paint(state_, 255); }
    void registerAccelerator();

    int state_ = 0;
    std::string caption_;
    korvana::Font font_;
    int effect_ = 0;
    Argb textColour_ = argb(210, 0, 0, 0);
    int rounded_ = 7;
    Ex_StringFormat format_;
    Argb effectColour_ = 0;
    float captionW_ = 0, captionH_ = 0;
    bool autoContrast_ = false;
};

class Ex_Button : public Ex_TextControl {};

class Ex_CheckBox : public Ex_TextControl {
public:
    bool CheckState(std::optional<bool> value = std::nullopt);
    // Called when the user toggles the tick (not when the program sets it).
    void OnChange(std::function<void(Ex_CheckBox&)> hook) { changeHook_ = std::move(hook); }

protected:
    bool CustomBody() override { return true; }
    bool PaintExtra(Graphics& g, RectF& captionBox) override;
    LResult PreEvent(unsigned event, WParam w, LParam l) override;

private:
    bool checked_ = false;
    std::function<void(Ex_CheckBox&)> changeHook_;
};

// Samples the window's background under a rectangle: white text over a dark background,
// black over a light one, with the given alpha.
Argb contrastingTextColour(const Ex_Window& window, const RectF& rect, int alpha);

}  // namespace korvana
