/*
 * Implements a bar that fills in proportion to a value and a box that shows a still or animated
 * picture. The bar keeps its position inside its limits and repaints on each change. The box holds
 * its picture either as undecoded bytes or as a decoded image, and decodes on first use. Animation
 * is a loop of single steps: a timer event advances the frame, paints it and sets the timer again
 * with the new frame's delay.
 */
#include "toolkit/small_controls.h"

#include <algorithm>
#include <cmath>

#include "toolkit/window.h"

namespace korvana {

ControlHandle Ex_ProgressBar::Create(ParentRef parent, float x, float y, float w, float h, const ProgressBarOptions& o) {
    minimum_ = o.minimum.value_or(0);
    maximum_ = o.maximum.value_or(100);
    // The upper bound is never below minimum_, because std::clamp is undefined when its bounds are
    // reversed. With a minimum of 10 and a maximum of 5 the position becomes 10.
    position_ = std::clamp(o.position.value_or(0), minimum_, std::max(minimum_, maximum_));
    vertical_ = o.vertical.value_or(false);
    customBody_ = o.customBody.value_or(false);
    colour1_ = MakeArgb(o.colour1.value_or(makeRgb(0, 136, 255)), 230);
    colour2_ = MakeArgb(o.colour2.value_or(makeRgb(0, 224, 128)), 230);
    border_ = o.borderColour.value_or(argb(80, 0, 0, 0));
    background_ = o.backgroundColour.value_or(argb(210, 255, 255, 255));
    Ex_Window* window = parent.window ? parent.window : parent.control->owner();
    rounded_ = o.rounded.value_or(window ? window->frameStyle() : 7);
    return InitControl(parent, {x, y, w, h}, KIND_PROGRESS_BAR, o.visible, false, std::nullopt, 0);
}

LResult Ex_ProgressBar::OnEvent(unsigned event, WParam, LParam) {
    if (event == EV_PAINT || event == EV_FULL_REPAINT) Paint();
    return -1;
}

int Ex_ProgressBar::Position(std::optional<int> value) {
    if (value) {
        position_ = std::clamp(*value, minimum_, std::max(minimum_, maximum_));
        Paint();
    }
    return position_;
}

int Ex_ProgressBar::Maximum(std::optional<int> value) {
    if (value) {
        maximum_ = *value;
        position_ = std::clamp(position_, minimum_, std::max(minimum_, maximum_));
        Paint();
    }
    return maximum_;
}

// The 4 pixels are the 2-pixel margin at both ends. A bar 204 wide with limits 0 and 100 at
// position 25 fills 50 pixels; an empty range gives 0 instead of dividing by zero.
float Ex_ProgressBar::filledLength() const {
    float length = (vertical_ ? rect().h : rect().w) - 4;
    if (maximum_ <= minimum_) return 0;
    return length * static_cast<float>(position_ - minimum_) / static_cast<float>(maximum_ - minimum_);
}

void Ex_ProgressBar::Paint() {
    if (!initialized()) return;
    Graphics* g = BeginPaint();
    if (!g) return;
    const float w = rect().w, h = rect().h;
    RectF area{2, 2, w - 4, h - 4};
    bool vertical = vertical_;
    if (!customBody_) {
        g->fillRect(area, background_);
        FillGradient(*g, {area.x, area.y, area.w + 1, area.h + 1}, argb(0, 0, 0, 0), argb(51, 0, 0, 0), vertical ? 0 : 1);
    }
    float filled = filledLength();
    if (filled > 0) {
        // vertical bars fill from the bottom
        RectF bar = vertical ? RectF{area.x, area.y + area.h - filled, area.w, filled} : RectF{area.x, area.y, filled, area.h};
        // The clip keeps both gradients inside the filled part, since the second is one pixel
        // larger each way. It must be undone before the border is drawn around the whole control.
        g->save();
        g->clipRect(bar);
        g->fillLinearGradient(bar, bar, colour1_, colour2_, vertical);
        FillGradient(*g, {bar.x, bar.y, bar.w + 1, bar.h + 1}, argb(0, 0, 0, 0), argb(81, 0, 0, 0), vertical ? 0 : 1);
        g->restore();
    }
    if (rounded_) DrawRoundRect(*g, {0, 0, w - 1, h - 1}, 6, border_);
    else g->strokeRect({0, 0, w - 1, h - 1}, border_);
    EndPaint();
}

ControlHandle Ex_PictureBox::Create(ParentRef parent, float x, float y, float w, float h, const PictureBoxOptions& o) {
    image_.reset();
    undecoded_ = o.imageBytes;
    animate_ = o.animate.value_or(true);
    background_ = o.backgroundColour.value_or(0);
    zeroDelayAsTen_ = o.zeroDelayAsTen.value_or(true);
    placement_ = o.placement.value_or(1);
    border_ = o.border.value_or(0);
    frame_ = 0;
    ControlHandle handle = InitControl(parent, {x, y, w, h}, KIND_PICTURE_BOX, o.visible, true, std::nullopt, 0);
    scheduleFrame();
    return handle;
}

const ImagePtr& Ex_PictureBox::picture() {
    // The bytes are dropped whatever the decoder returned, so a picture that fails to decode is
    // not tried again at every paint.
    if (undecoded_) {
        image_ = LoadImageBytes(*undecoded_);
        undecoded_.reset();
    }
    return image_;
}

void Ex_PictureBox::scheduleFrame() {
    if (!initialized()) return;
    Host& host = currentHost();
    // The old timer goes first, so each early return below also stops a running animation.
    // Visible() is tested before picture() because the latter decodes.
    host.killTimer(WindowHandle(), Handle());
    // A hidden box does not animate (and need not decode); it starts when it is shown.
    if (!Visible() || !animate_ || !picture() || image_->frames.size() < 2) return;
    // frame delays are kept in milliseconds; the image format counts hundredths of a second
    int delay = image_->delaysMs[static_cast<size_t>(frame_)];
    if (delay <= 0 && zeroDelayAsTen_) delay = 100;
    // Delays have a floor of 10 ms. A delay of 0 becomes 100 with zeroDelayAsTen_ set and 10
    // without it; a delay of 5 becomes 10.
    host.setTimer(WindowHandle(), Handle(), static_cast<unsigned>(std::max(delay, 10)));
}

void Ex_PictureBox::Image(const std::string& bytes) {
    image_.reset();
    undecoded_ = bytes.empty() ? std::nullopt : std::optional<std::string>(bytes);
    startAfresh();
}

void Ex_PictureBox::Picture(ImagePtr image) {
    // The image is shared but frame_ belongs to the box, so boxes showing the same picture animate
    // independently.
    image_ = std::move(image);
    undecoded_.reset();
    startAfresh();
}

void Ex_PictureBox::startAfresh() {
    // The frame is reset before painting and scheduling, because an index left from a longer
    // animation could lie outside the new picture's frames and delays.
    frame_ = 0;
    Paint();
    scheduleFrame();
}

int Ex_PictureBox::Placement(std::optional<int> value) {
    if (value && *value != placement_) {
        placement_ = *value;
        Paint();
    }
    return placement_;
}

bool Ex_PictureBox::Animate(std::optional<bool> value) {
    if (value) {
        animate_ = *value;
        // Switching off kills the timer and leaves the current frame showing; switching on
        // continues from that frame.
        scheduleFrame();
    }
    return animate_;
}

LResult Ex_PictureBox::OnEvent(unsigned event, WParam, LParam) {
    switch (event) {
    case EV_PAINT:
    case EV_FULL_REPAINT: Paint(); break;
    case EV_SHOWN: scheduleFrame(); break;
    case EV_TIMER:
        if (image_ && image_->frames.size() > 1) {
            frame_ = (frame_ + 1) % static_cast<int>(image_->frames.size());
            Paint();
            scheduleFrame();
        }
        break;
    case EV_DESTROY:
        image_.reset();
        undecoded_.reset();
        break;
    default: break;
    }
    return -1;
}

void Ex_PictureBox::Paint() {
    // A hidden box is painted when it is shown.
    if (!initialized() || !Visible()) return;
    picture();
    Graphics* g = BeginPaint();
    if (!g) return;
    const float w = rect().w, h = rect().h;
    if (background_) g->fillRect({0, 0, w, h}, background_);
    if (image_) {
        float iw = static_cast<float>(image_->width()), ih = static_cast<float>(image_->height());
        // Placement 3 only shrinks. A 400 by 200 picture in a 100 by 100 box is scaled by
        // min(0.25, 0.5) to 100 by 50 and placed at 0, 25; a smaller picture keeps its size.
        if (placement_ == 3 && (iw > w || ih > h)) {
            const float scale = std::min(w / iw, h / ih);
            iw *= scale;
            ih *= scale;
        }
        RectF dest = placement_ == 1 ? RectF{0, 0, w, h}
                     : placement_ == 2 || placement_ == 3 ? RectF{std::round((w - iw) / 2), std::round((h - ih) / 2), iw, ih}
                                                          : RectF{0, 0, iw, ih};
        DrawImageAlpha(*g, *image_, dest, 255, frame_);
    }
    if (border_) DrawFrameRect(*g, {0, 0, w, h}, border_);
    EndPaint();
}

}  // namespace korvana
