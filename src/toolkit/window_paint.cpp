// Composition, the background and frame, the redraw queue and the window fade-in.
#include <algorithm>
#include <cmath>
#include <utility>

#include "toolkit/toolkit.h"
#include "toolkit/window.h"

namespace korvana {

namespace {
constexpr Argb kBorderDark = argb(102, 0, 0, 0);
constexpr Argb kBorderLight = argb(102, 255, 255, 255);

// A rectangle with round corners of the given ellipse size, as the platform's region maker does.
Path roundRegion(float left, float top, float right, float bottom, float ellipse) {
    // Both shapes are shifted by half a unit, and the rounded one is also a unit wider and taller.
    // From 6 to 100 the square one spans 5.5 to 99.5 and the rounded one 5.5 to 100.5.
    if (ellipse <= 0) {
        Path path;
        path.addRect({left - 0.5f, top - 0.5f, right - left, bottom - top});
        return path;
    }
    return RoundRectPath({left - 0.5f, top - 0.5f, right - left + 1, bottom - top + 1}, ellipse);
}
}  // namespace

// Until this has run with a window, Add and Process return at once. SetBackgroundImage calls it
// before recomposing everything, so the rectangles dropped here are covered by that pass.
void Ex_RedrawQueue::Init(Ex_Window* window) {
    window_ = window;
    entries_.clear();
    drawing_ = false;
}

void Ex_RedrawQueue::Clear() { entries_.clear(); }

// Placement 1 composes at once and bypasses the queue, 2 goes to the front, and other values go to
// the back.
void Ex_RedrawQueue::Add(const RectF& rect, int placement) {
    if (!window_) return;
    if (placement == 1) {
        window_->ComposeRect(rect);
        return;
    }
    if (placement == 2) entries_.push_front(rect);
    else entries_.push_back(rect);
    // A control may invalidate something while it is being composed. That call lands here with
    // drawing_ set and is left to the loop already running, which keeps Process from entering
    // itself.
    if (!drawing_) Process();
}

void Ex_RedrawQueue::Process() {
    if (!window_) return;
    drawing_ = true;
    // A layered window is presented whole, once, after the queue is empty; any other window gets
    // its rectangles on the screen one at a time.
    bool layered = window_->layeredAlpha() != -1;
    while (!entries_.empty()) {
        // Copied and removed before composing, because composing can push a new entry to the front
        // and pop_front would then drop the wrong one.
        RectF rect = entries_.front();
        entries_.pop_front();
        window_->ComposeRect(rect, !layered);
    }
    if (layered && !window_->busy()) window_->presentAll();
    drawing_ = false;
}

void Ex_Window::InvalidateRect(const RectF& rect, int placement) {
    // A control that paints during an animation (a picture arriving from a worker) is composed
    // once the animation is over rather than lost.
    if (busy_) {
        deferredRects_.push_back(rect);
        return;
    }
    redrawQueue_.Add(rect, placement);
}

// busy_ is cleared first, since ComposeRect returns while it is set, and the list is emptied
// before the loop so that it can fill again meanwhile. Nothing is presented here: ShowAnimated and
// windowFadeTick both call presentAll right after.
void Ex_Window::endBusy() {
    busy_ = false;
    std::vector<RectF> rects = std::exchange(deferredRects_, {});
    for (const RectF& rect : rects) ComposeRect(rect, false);
}

// compose_ holds what is presented; background_ holds the frame and picture without controls, from
// which ComposeRect restores an area. They need the same size and scale for that copy to line up.
void Ex_Window::createBuffers() {
    compose_ = Bitmap(clientW_, clientH_, scale_);
    background_ = Bitmap(clientW_, clientH_, scale_);
}

// Rounds outwards to whole pixels and clamps to the bitmap. At scale 1.5 a span from 3 to 8
// becomes pixels 4 to 12. A rectangle wholly outside gets a width or height of 0, which
// ComposeRect tests for.
korvana::Rect Ex_Window::pixelBounds(const RectF& r) const {
    const double s = scale_;
    const int x0 = std::max(0, static_cast<int>(std::floor(r.x * s))), y0 = std::max(0, static_cast<int>(std::floor(r.y * s)));
    const int x1 = std::min(compose_.width(), static_cast<int>(std::ceil((r.x + r.w) * s)));
    const int y1 = std::min(compose_.height(), static_cast<int>(std::ceil((r.y + r.h) * s)));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// A window not shown yet gets nothing: it gets the whole composition when it is shown.
void Ex_Window::presentRect(const RectF& rect) {
    if (compose_.empty() || !currentHost().isVisible(window_)) return;
    currentHost().present(window_, compose_.data(), compose_.stride(), pixelBounds(rect));
}

// Also serves the tooltip window, hence the id parameter. The buffer is sent whole, with its size
// in pixels and not in client units.
void Ex_Window::presentPixels(const Bitmap& buffer, WindowId window) {
    if (!currentHost().isVisible(window)) return;
    currentHost().present(window, buffer.data(), buffer.stride(), {0, 0, buffer.width(), buffer.height()});
}

void Ex_Window::presentAll() {
    if (compose_.empty()) return;
    presentPixels(compose_, window_);
}

// Sends pixels compose_ already holds and composes nothing; without a rectangle it sends the whole
// client area.
void Ex_Window::RedrawRect(std::optional<RectF> rect) {
    presentRect(rect.value_or(RectF{0, 0, static_cast<float>(clientW_), static_cast<float>(clientH_)}));
}

// Siblings are drawn in next_ order, so later ones lie on top, and children follow their parent.
// Rectangles at each depth are compared with the same rect and drawn without a shift, so they
// share the window's coordinates. A hidden parent, or one outside rect, takes its children with
// it.
void Ex_Window::composeControls(Graphics& g, Ex_Control* first, const RectF& rect, bool fullRepaint) {
    for (Ex_Control* c = first; c; c = c->next_) {
        if (!c->visible_ || !overlaps(c->rect_, rect)) continue;
        if (fullRepaint) {
            // Sent before the bitmap is drawn, so that a control answering it can bring its bitmap
            // up to date.
            c->SendEvent(EV_FULL_REPAINT, 0, 0);
            g.drawBitmap(c->bitmap_, c->rect_, c->alpha_);
        } else if (c->disabled_) {
            g.drawBitmap(c->bitmap_, c->rect_, c->alpha_);
        } else {
            ComposeContext context{&g, &c->bitmap_, c->fadeSnapshot(), c->rect_};
            // A result above 0 means the control has drawn itself; otherwise it is drawn here. The
            // context is on the stack and is valid during this call only.
            if (c->SendEvent(EV_COMPOSE, 0, reinterpret_cast<LParam>(&context)) <= 0) {
                // The control's alpha is split between old and new picture: with alpha_ 255 and
                // fadeAlpha_ 100 the snapshot gets 155 and the bitmap 100.
                if (c->fadeSnapshot_) g.drawBitmap(*c->fadeSnapshot_, c->rect_, c->alpha_ - c->fadeAlpha_);
                g.drawBitmap(c->bitmap_, c->rect_, c->fadeAlpha_);
            }
        }
        if (c->firstChild_) {
            // Saved and restored so that the parent's clip does not carry over to its next
            // sibling.
            g.save();
            g.clipRect(c->rect_);
            composeControls(g, c->firstChild_, rect, fullRepaint);
            g.restore();
        }
    }
}

void Ex_Window::ComposeRect(const RectF& rect, bool toScreen) {
    // A rectangle that arrives here while busy_ is set is dropped; InvalidateRect is the way in
    // that keeps it for later.
    if (busy_ || compose_.empty()) return;
    const korvana::Rect pixels = pixelBounds(rect);
    if (pixels.w <= 0 || pixels.h <= 0) return;
    const auto s = static_cast<float>(scale_);
    // The rectangle in client units again, now on whole pixels. Clip and copy then have no
    // half-covered edge: at scale 1.5, x = 3 and w = 5 become about 2.67 and 5.33, which is pixels
    // 4 to 12.
    const RectF area{pixels.x / s, pixels.y / s, pixels.w / s, pixels.h / s};
    {
        Graphics g(compose_);
        if (windowRegion_) g.clipPath(*windowRegion_);
        g.clipRect(area);
        // Wipes the controls' former pixels first; without it a translucent control would be
        // blended over its own last picture.
        g.copyBitmap(background_, area);
        composeControls(g, firstControl_, area, false);
    }
    if (toScreen) presentRect(area);
}

// Draws from the bottom up: theme colour and picture, caption icon, the hook's painting, border
// lines, and shadow rings for a layered window. Frame style 1 has no border, icon or shadow, just
// the picture; style 0 has square corners and the others round ones.
void Ex_Window::drawFrameAndBackground(Graphics& g) {
    const float W = static_cast<float>(clientW_), H = static_cast<float>(clientH_);
    bool layered = layeredAlpha_ != -1;
    RectF imageRect{5, 5, W - 10, H - 10};
    g.clear(0);
    if (frameStyle_ != 1) {
        g.save();
        g.clipPath(roundRegion(6, 6, W - 6 + 1, H - 6 + 1, frameStyle_ == 0 ? 0 : 4));
        if (backgroundImage_) {
            const Argb theme = MakeArgb(themeColour_, 255);
            // Laid under the picture, which at its own size may leave part of the window bare.
            g.clear(theme);
            const float iw = static_cast<float>(backgroundImage_->width());
            const float ih = static_cast<float>(backgroundImage_->height());
            auto fadeEdges = [&](const RectF& image, bool allFour) {
                // At most half the picture, so that opposite fades do not overlap: 120 wide gives
                // 60 a side, 400 wide gives 100.
                float depthX = std::min(100.0f, image.w / 2), depthY = std::min(100.0f, image.h / 2);
                const Argb solid = MakeArgb(themeColour_, 255), clear = MakeArgb(themeColour_, 0);
                float right = image.x + image.w, bottom = image.y + image.h;
                g.fillLinearGradient({right - depthX, image.y - 6, depthX + 6, image.h + 12},
                                     {right - depthX, 0, depthX, 1}, clear, solid, false);
                g.fillLinearGradient({image.x - 6, bottom - depthY, image.w + 12, depthY + 6},
                                     {0, bottom - depthY, 1, depthY}, clear, solid, true);
                if (allFour) {
                    g.fillLinearGradient({image.x - 6, image.y - 6, depthX + 6, image.h + 12},
                                         {image.x, 0, depthX, 1}, solid, clear, false);
                    g.fillLinearGradient({image.x - 6, image.y - 6, image.w + 12, depthY + 6},
                                         {0, image.y, 1, depthY}, solid, clear, true);
                }
            };
            if (imageMode_ == 1) {
                DrawImageAlpha(g, *backgroundImage_, imageRect, 255);
            } else if (imageMode_ == 2) {
                // Rounded to whole units: 200 in a width of 401 would start at 105.5 and is put at
                // 106.
                RectF placed{std::round(imageRect.x + (imageRect.w - iw) / 2), std::round(imageRect.y + (imageRect.h - ih) / 2),
                             iw, ih};
                DrawImageAlpha(g, *backgroundImage_, placed, 255);
                fadeEdges(placed, true);
            } else {
                RectF placed{5, 5, iw, ih};
                DrawImageAlpha(g, *backgroundImage_, placed, 255);
                // The picture starts at the frame's top left corner, so its right and bottom edges
                // are the ones that need blending into the theme colour.
                fadeEdges(placed, false);
            }
        } else {
            // The plain colour carries the layered alpha itself; fadeAll below is kept for the
            // picture case, or the alpha would count twice.
            g.clear(MakeArgb(themeColour_, layered ? layeredAlpha_ : 255));
        }
        if (flags_ & CAPTION_ICON) DrawImageAlpha(g, windowIcon(), {11, 11, 16, 16}, 255);
        g.restore();
        if (layered && backgroundImage_) {
            g.fadeAll(layeredAlpha_);  // the whole drawn background at the layered alpha
        }
    } else if (backgroundImage_) {
        const Bitmap& image = backgroundImage_->frames[0];
        const float iw = static_cast<float>(image.width()), ih = static_cast<float>(image.height());
        RectF s = sliceRect_;
        // An all-zero slice means no stretching: the picture is drawn at its own size from the top
        // left.
        if (s.x == 0 && s.y == 0 && s.w == 0 && s.h == 0) {
            g.drawBitmap(image, {0, 0, iw, ih});
        } else {
            // nine parts: the slice (left, top, right, bottom) stretches, the corners keep their size
            float sx[4] = {0, s.x, s.w, iw}, sy[4] = {0, s.y, s.h, ih};
            // The slice's w and h are used as right and bottom positions, not sizes. An image 100
            // wide cut at 10 and 90 in a window 300 wide gives 0, 10, 290, 300: the middle goes
            // from 80 to 280 and both ends stay 10.
            float dx[4] = {0, s.x, W - (iw - s.w), W}, dy[4] = {0, s.y, H - (ih - s.h), H};
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    g.drawBitmapPart(image, {dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]},
                                     {sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]});
        }
    }
    // Runs for every frame style, before the border and shadow, which therefore lie over what it
    // paints. The result becomes part of background_.
    if (paintBackgroundHook_) paintBackgroundHook_(*this, g, clientW_, clientH_);
    if (frameStyle_ != 1) {
        RectF border{imageRect.x + 1, imageRect.y + 1, imageRect.w - 2, imageRect.h - 2};
        RectF inner{border.x + 1, border.y + 1, border.w - 2, border.h - 2};
        if (frameStyle_ == 0) {
            g.strokeRect({border.x, border.y, border.w - 1, border.h - 1}, kBorderDark);
            g.strokeRect({inner.x, inner.y, inner.w - 1, inner.h - 1}, kBorderLight);
        } else {
            DrawRoundRect(g, border, 7, kBorderDark);
            DrawRoundRect(g, inner, 6, kBorderLight);
        }
        if (layered) {
            static constexpr float arcs[4] = {10, 12, 15, 18}, squareArcs[4] = {1, 4, 7, 11};
            static constexpr int alphas[4] = {60, 35, 15, 5};
            // Four rings, each a unit further out and fainter. The picture area starts 5 units in,
            // so the outermost ring lies at 1 and still fits the window.
            for (int i = 0; i < 4; ++i) {
                float grow = static_cast<float>(i + 1);
                RectF ring{imageRect.x - grow, imageRect.y - grow, imageRect.w + 2 * grow, imageRect.h + 2 * grow};
                DrawRoundRect(g, ring, frameStyle_ == 0 ? squareArcs[i] : arcs[i],
                              (shadowColour_ & 0x00FFFFFF) | (static_cast<Argb>(alphas[i]) << 24));
            }
        }
        // Where the screen has no per-pixel alpha the outer shadow cannot show: the window's
        // shape ends at the frame, so no dark ring or corners appear.
        int inset = currentHost().isMaximized(window_) ? 5 : 6;
        currentHost().setShape(window_, inset, frameStyle_ == 0 ? 0 : 3);
    }
}

// Decodes again when the picture has been released, and does not store the result. It is null when
// there is neither a picture nor bytes.
ImagePtr Ex_Window::backgroundPicture() const {
    if (backgroundImage_ || backgroundBytes_.empty()) return backgroundImage_;
    return LoadImageBytes(backgroundBytes_);
}

void Ex_Window::SetBackground(std::optional<std::string> imageBytes, std::optional<Rgb> colour, int redrawMode) {
    if (!attached() || compose_.empty()) return;
    std::optional<ImagePtr> image;
    // Absent bytes leave the present picture alone. Bytes that do not decode give a null picture,
    // which removes it and clears the stored bytes. A window with a skin owner ignores them, as
    // its picture comes from the owner.
    if (imageBytes && !skinOwner_) {
        image = LoadImageBytes(*imageBytes);
        backgroundBytes_ = *image ? std::move(*imageBytes) : std::string();
    }
    SetBackgroundImage(std::move(image), colour, redrawMode);
}

// Rebuilds background_ and the whole composition. An absent image keeps the current one, while a
// null image removes it. Redraw mode 0 presents at once, 1 starts the fade-in, and other values
// leave presenting to the caller.
void Ex_Window::SetBackgroundImage(std::optional<ImagePtr> image, std::optional<Rgb> colour, int redrawMode) {
    if (!attached() || compose_.empty()) return;
    // Invalidations made while everything is rebuilt are put aside; they are discarded below
    // because the full composition already includes them.
    busy_ = true;
    Ex_Window* owner = skinOwner_ ? fromWindow(skinOwner_) : nullptr;
    if (owner) {
        backgroundImage_ = owner->backgroundPicture();
        themeColour_ = owner->themeColour_;
    } else if (image) {
        backgroundImage_ = std::move(*image);
        if (backgroundImage_) themeColour_ = meanColour(*backgroundImage_);
    } else {
        backgroundImage_ = backgroundPicture();
    }
    // Applied last, so an explicit colour wins over the picture's mean colour and over the owner's
    // theme.
    if (colour && *colour != kNoColour) themeColour_ = *colour;
    bool layered = layeredAlpha_ != -1;
    if (redrawMode == 1 && layered) fadeBuffer_ = Bitmap(clientW_, clientH_, scale_);
    {
        Graphics g(compose_);
        drawFrameAndBackground(g);
    }
    // Copied before the controls are drawn, so that it holds the bare background ComposeRect
    // needs.
    background_ = compose_;
    // Drawn into background_: the decoded picture (1.6 MB for the main window's) goes until a
    // new size or a window of this skin needs it again, decoded from its bytes or the owner's.
    if (owner || !backgroundBytes_.empty()) backgroundImage_.reset();
    const float W = static_cast<float>(clientW_), H = static_cast<float>(clientH_);
    if (frameStyle_ != 1) windowRegion_ = roundRegion(7, 7, W - 7, H - 7, frameStyle_ == 0 ? 0 : 3);
    else windowRegion_.reset();
    redrawQueue_.Init(this);
    LayoutCaption();
    {
        Graphics g(compose_);
        if (windowRegion_) g.clipPath(*windowRegion_);
        composeControls(g, firstControl_, {0, 0, W, H}, true);
    }
    deferredRects_.clear();
    busy_ = false;
    if (redrawMode == 0) {
        presentAll();
    } else if (redrawMode == 1) {
        // Set again for the length of the fade; windowFadeTick clears it through endBusy after its
        // last step.
        busy_ = true;
        fadeAlpha_ = 0;
        if (!fadeBuffer_) fadeBuffer_ = Bitmap(clientW_, clientH_, scale_);
        currentHost().setTimer(window_, self(), 50);
    }
}

void Ex_Window::windowFadeTick() {
    if (!fadeBuffer_) {
        currentHost().killTimer(window_, self());
        return;
    }
    // Five ticks reach 255. The buffer keeps its earlier blends, so the old picture's share falls
    // to 80, 48, 19, 4 and then 0 percent, faster than the alpha alone suggests.
    fadeAlpha_ = std::min(255, fadeAlpha_ + 51);
    {
        // each tick blends the composition over what the screen shows, as a constant-alpha blit
        Graphics g(*fadeBuffer_);
        g.drawBitmap(compose_, {0, 0, static_cast<float>(clientW_), static_cast<float>(clientH_)}, fadeAlpha_);
    }
    presentPixels(*fadeBuffer_, window_);
    if (fadeAlpha_ >= 255) {
        currentHost().killTimer(window_, self());
        // With the buffer gone, a tick still on its way returns at the top. endBusy then composes
        // what was put aside, and presentAll shows it.
        fadeBuffer_.reset();
        endBusy();
        presentAll();
    }
}

}  // namespace korvana
