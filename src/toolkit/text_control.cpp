/*
 * Draws captioned controls and changes their look with mouse, focus and enabled state. Events go
 * first to PreEvent, where a derived control can act on or end them, and then to the shared
 * handling, which mostly calls Paint with a new state. Setters store the value and repaint; those
 * that change the caption or font also measure the text again, because Paint centres it with the
 * cached size. The check box reuses all this, replacing the body with its own sprite and focus
 * mark through the virtual hooks.
 */
#include "toolkit/text_control.h"

#include <cmath>

#include "toolkit/toolkit.h"
#include "toolkit/window.h"

namespace korvana {

namespace {
// Colours and alphas for one state, indexed by part: 0 is the body fill, 1 and 2 the two ends of
// the gradient, 3 the outer border, 4 the inner border and 5 the line along the bottom. The
// gradient takes its colour from the window's theme and only its alphas from here.
struct PaintTable {
    Rgb colours[6];
    int alphas[6];
};
constexpr Rgb kLight = makeRgb(236, 236, 236), kWhite = makeRgb(255, 255, 255), kBlack = 0;
constexpr PaintTable kNormal{{kLight, kBlack, kBlack, kBlack, kWhite, kBlack}, {204, 0, 102, 80, 51, 25}};
constexpr PaintTable kHover{{kLight, kBlack, kBlack, kBlack, kWhite, kBlack}, {204, 21, 153, 70, 51, 30}};
constexpr PaintTable kPressed{{kLight, kBlack, kLight, kBlack, kWhite, kBlack}, {204, 153, 21, 70, 51, 10}};
constexpr PaintTable kFocused{{kLight, kBlack, kBlack, kBlack, kWhite, kBlack}, {204, 51, 153, 80, 61, 25}};
constexpr PaintTable kDisabled{{kWhite, kBlack, kBlack, kBlack, kWhite, kBlack}, {51, 51, 51, 35, 30, 0}};

const PaintTable& tableFor(int state) {
    switch (state) {
    case StateHover: return kHover;
    case StatePressed: return kPressed;
    case StateFocused: return kFocused;
    case StateDisabled: return kDisabled;
    default: return kNormal;
    }
}

}  // namespace

// Nine points are sampled, at 20, 50 and 80 percent of each side, and white needs at least five
// dark ones. Points are cut to whole units before scaling: x 10, width 100 and scale 1.5 give 30
// and then pixel 45 for the first column.
Argb contrastingTextColour(const Ex_Window& window, const RectF& r, int alpha) {
    const Bitmap& background = window.background();
    const double s = window.scale();
    int dark = 0;
    for (float fx : {0.2f, 0.5f, 0.8f})
        for (float fy : {0.2f, 0.5f, 0.8f})
            if (IsDarkColour(background.pixel(static_cast<int>(static_cast<int>(r.x + fx * r.w) * s),
                                              static_cast<int>(static_cast<int>(r.y + fy * r.h) * s))))
                ++dark;
    return dark > 4 ? argb(alpha, 255, 255, 255) : argb(alpha, 0, 0, 0);
}

ControlHandle Ex_TextControl::Create(ParentRef parent, float x, float y, float w, float h, const ButtonOptions& o) {
    caption_ = o.caption.value_or("");
    textColour_ = o.textColour.value_or(argb(210, 0, 0, 0));
    font_ = controlFont(o.fontName, o.fontSize, o.fontStyle);
    effect_ = o.effect.value_or(0);
    effectColour_ = o.effectColour.value_or(0);
    Ex_Window* window = parent.window ? parent.window : parent.control->owner();
    rounded_ = o.rounded.value_or(window ? window->frameStyle() : 7);
    format_.Create(StringFormatFlagsNoWrap);
    format_.Align(StringAlign::Near);
    format_.Trimming(StringTrimming::None);
    format_.HotkeyPrefix(HotkeyPrefixMode::Show);
    state_ = StateNormal;
    // Handling EV_CREATE reads the caption, font and format, so all of them are set before the
    // control is initialized.
    return InitControl(parent, {x, y, w, h}, KIND_BUTTON, o.visible, true, std::nullopt, 60);
}

void Ex_TextControl::registerAccelerator() {
    // The letter is sent again whenever the caption changes, and is 0 when the caption marks none.
    if (initialized())
        currentHost().sendMessage(WindowHandle(), TM_ACCELERATOR, Handle(), static_cast<LParam>(acceleratorOf(caption_)));
}

// Measuring needs a Graphics but happens outside painting, so a one-pixel bitmap supplies one. Run
// this after each change of caption_ or font_, or Paint will centre the text by its old size.
void Ex_TextControl::MeasureCaption() {
    Bitmap scratch(1, 1);
    Graphics g(scratch);
    RectF box = MeasureText(g, caption_, font_, format_.Handle(), {0, 0, 0, 0});
    captionW_ = box.w;
    captionH_ = box.h;
}

LResult Ex_TextControl::OnEvent(unsigned event, WParam w, LParam l) {
    LResult pre = PreEvent(event, w, l);
    // A result of -1 means the event goes on to the handling below; anything else ends it here.
    if (pre != -1) return pre;
    switch (event) {
    case EV_CREATE:
        registerAccelerator();
        MeasureCaption();
        break;
    case EV_DESTROY:
        FreeFont();
        format_.Delete();
        caption_.clear();
        break;
    case EV_PAINT:
    case EV_FULL_REPAINT: Paint(disabled() ? StateDisabled : state_, 255); break;
    case EV_TIMER: fadeTick(); break;
    case WM_LBUTTONDOWN:
        if (pressable()) Paint(StatePressed, 153);
        break;
    case WM_LBUTTONUP:
        if (pressable()) Paint(StateHover, 153);
        break;
    case EV_GOT_FOCUS: Paint(StateFocused, 204); break;
    case EV_LOST_FOCUS: Paint(StateNormal, 102); break;
    case EV_MOUSE_ENTER: Paint(StateHover, 51); break;
    case EV_MOUSE_LEAVE: Paint(StateNormal, 51); break;
    case EV_RESIZED: MeasureCaption(); break;
    default: break;
    }
    return -1;
}

std::string Ex_TextControl::Caption(std::optional<std::string> caption) {
    if (caption) {
        caption_ = *caption;
        registerAccelerator();
        MeasureCaption();
        repaint();
    }
    return caption_;
}

Argb Ex_TextControl::TextColour(std::optional<Argb> value) {
    if (value) {
        textColour_ = *value;
        repaint();
    }
    return textColour_;
}

int Ex_TextControl::Effect(std::optional<int> value) {
    if (value) {
        effect_ = *value;
        repaint();
    }
    return effect_;
}

std::string Ex_TextControl::FontName(std::optional<std::string> value) {
    // Name, size and style setters build a whole new font from the current one with one part
    // replaced, and leave measuring and repainting to Font().
    if (value) Font(CreateFont(*value, font_.size(), font_.style()));
    return FontFamilyName(font_);
}

int Ex_TextControl::FontStyle(std::optional<int> value) {
    if (value) Font(CreateFont(font_.family(), font_.size(), *value));
    return font_.style();
}

float Ex_TextControl::FontSize(std::optional<float> value) {
    if (value) Font(CreateFont(font_.family(), *value, font_.style()));
    return font_.size();
}

// Within the class, Font names this method, so the type has to be written with its namespace.
const korvana::Font& Ex_TextControl::Font(std::optional<korvana::Font> value) {
    if (value) {
        font_ = *value;
        MeasureCaption();
        repaint();
    }
    return font_;
}

Argb Ex_TextControl::EffectColour(std::optional<Argb> value) {
    if (value) {
        effectColour_ = *value;
        repaint();
    }
    return effectColour_;
}

int Ex_TextControl::Rounded(std::optional<int> value) {
    if (value) {
        rounded_ = *value;
        repaint();
    }
    return rounded_;
}

bool Ex_TextControl::AutoContrast(std::optional<bool> value) {
    if (value) {
        autoContrast_ = *value;
        repaint();
    }
    return autoContrast_;
}

void Ex_TextControl::FreeFont() { font_ = DefaultFont(); }

Argb Ex_TextControl::effectiveTextColour() {
    if (!autoContrast_ || !owner()) return textColour_;
    // Only black or white is chosen from the background; the alpha of the set text colour is kept.
    return contrastingTextColour(*owner(), rect(), alphaOf(textColour_));
}

void Ex_TextControl::Paint(int state, int startAlpha) {
    if (!initialized()) return;
    // Stored before any drawing because PaintExtra reads state_, and repaint() later draws the
    // same state again.
    state_ = state;
    FadeAlpha(startAlpha);
    Graphics* g = BeginPaint();
    if (!g) return;
    const float w = rect().w, h = rect().h;
    if (!CustomBody()) {
        const PaintTable& t = tableFor(state);
        const Rgb theme = owner()->themeColour();
        RectF body{0, 0, w - 1, h - 1};
        bool rounded = rounded_ != 0;
        if (rounded) g->clipPath(RoundRectPath(body, 4));
        FillRoundRect(*g, body, 3, MakeArgb(t.colours[0], t.alphas[0]));
        FillGradient(*g, body, MakeArgb(theme, t.alphas[1]), MakeArgb(theme, t.alphas[2]), 1);
        RectF inner{1, 1, body.w - 2, body.h - 2};
        if (rounded) {
            // The rounded clip is only for the fills; it is lifted here so that it does not cut
            // into the border lines.
            g->resetClip();
            DrawRoundRect(*g, body, 3, MakeArgb(t.colours[3], t.alphas[3]));
            DrawRoundRect(*g, inner, 3, MakeArgb(t.colours[4], t.alphas[4]));
        } else {
            g->strokeRect(body, MakeArgb(t.colours[3], t.alphas[3]));
            g->strokeRect(inner, MakeArgb(t.colours[4], t.alphas[4]));
        }
        DrawLine(*g, MakeArgb(t.colours[5], t.alphas[5]), inner.x, inner.y + inner.h, inner.x + inner.w, inner.y + inner.h);
    }
    RectF textRect{3, 3, w - 6, h - 6};
    float shift = state == StatePressed ? 1 : 0;
    // Centres the caption on whole pixels, one to the right, and moves it by one more each way
    // while pressed. A control 100 wide with a caption of 40 gives 3 + 27 + 1 = 31, or 32 when
    // pressed.
    RectF captionBox{std::round(textRect.x + (textRect.w - captionW_) / 2) + 1 + shift,
                     std::round(textRect.y + (textRect.h - captionH_) / 2) + shift, captionW_ + 1, captionH_};
    // Runs before the caption is drawn because it may move captionBox.
    bool ownFocusMark = PaintExtra(*g, captionBox);
    g->save();
    g->clipRect(textRect);
    DrawText(*g, captionBox, caption_, font_, effectiveTextColour(), format_.Handle(), effect_, effectColour_);
    g->restore();
    if (!ownFocusMark && owner()->keyboardFocus() == this) DrawFrameRect(*g, {2, 2, w - 5, h - 5}, 4);
    EndPaint();
}

bool Ex_CheckBox::CheckState(std::optional<bool> value) {
    if (value && *value != checked_) {
        checked_ = *value;
        repaint();
    }
    return checked_;
}

LResult Ex_CheckBox::PreEvent(unsigned event, WParam, LParam) {
    switch (event) {
    // The shared Create registers a button, so the kind is corrected when the creation event
    // arrives.
    case EV_CREATE: setKind(KIND_CHECK_BOX); return -1;
    case EV_DESTROY: checked_ = false; return -1;
    case EV_CLICK:
        checked_ = !checked_;
        repaint();
        // Called last, so the hook already sees the new value from CheckState().
        if (changeHook_) changeHook_(*this);
        return -1;
    default: return -1;
    }
}

bool Ex_CheckBox::PaintExtra(Graphics& g, RectF& captionBox) {
    const float h = rect().h;
    bool hot = state_ == StateHover || state_ == StatePressed;
    // The sprite is a row of 17-pixel cells: 0 unticked, 17 unticked and hot, 34 ticked, 51 ticked
    // and hot. Pressed counts as hot.
    float cell = checked_ ? (hot ? 51 : 34) : (hot ? 17 : 0);
    RectF area{4, 3, 20, h - 8};
    RectF box{std::round(area.x + (area.w - 17) / 2), std::round(area.y + (area.h - 17) / 2), 17, 17};
    DrawImagePart(g, checkBoxSprite(), box, {cell, 0, 17, 17});
    // The tick box ends at x 23, so the caption starts just after it. Both coordinates are
    // replaced, which discards the button's centring and its pressed shift.
    captionBox.x = 24;
    captionBox.y = std::round((h - captionH_) / 2) - (state_ == StatePressed ? 1 : 0);
    if (owner()->keyboardFocus() == this) {
        // The focus frame follows the caption's width but stops 8 pixels before the control's
        // right edge when the caption is long.
        float right = std::min(captionBox.x - 1 + captionBox.w + 2, rect().w - 8);
        DrawFrameRect(g, {captionBox.x - 1, captionBox.y - 2, right - (captionBox.x - 1), captionBox.h + 3}, 4);
    }
    return true;
}

}  // namespace korvana
