#pragma once
// The progress bar and the picture box.
#include "toolkit/control.h"

namespace korvana {

struct ProgressBarOptions {
    std::optional<int> position{};
    std::optional<int> minimum{};
    std::optional<int> maximum{};  // 100
    std::optional<bool> vertical{};
    std::optional<bool> customBody{};
    std::optional<Rgb> colour1{};  // RGB 0, 136, 255
    std::optional<Rgb> colour2{};  // RGB 0, 224, 128
    std::optional<Argb> borderColour{};
    std::optional<int> rounded{};
    std::optional<Argb> backgroundColour{};
    std::optional<bool> visible{};
};

class Ex_ProgressBar : public Ex_Control {
public:
    ControlHandle Create(ParentRef parent, float x, float y, float w, float h, const ProgressBarOptions& options = {});
    LResult OnEvent(unsigned event, WParam w, LParam l) override;
    int Position(std::optional<int> value = std::nullopt);
    int Maximum(std::optional<int> value = std::nullopt);
    // The filled length in pixels along the bar.
    float filledLength() const;

private:
    void Paint();
    int position_ = 0, minimum_ = 0, maximum_ = 100;
    bool vertical_ = false, customBody_ = false;
    Argb colour1_ = 0, colour2_ = 0, border_ = 0, background_ = 0;
    int rounded_ = 7;
};

struct PictureBoxOptions {
    std::optional<std::string> imageBytes{};
    std::optional<bool> animate{};
    std::optional<Argb> backgroundColour{};
    std::optional<bool> zeroDelayAsTen{};
    // 1 stretch, 2 centre, 3 centre and shrink to fit (proportions kept), other natural size at 0, 0
    std::optional<int> placement{};
    std::optional<std::uint32_t> border{};
    std::optional<bool> visible{};
};

class Ex_PictureBox : public Ex_Control {
public:
    ControlHandle Create(ParentRef parent, float x, float y, float w, float h, const PictureBoxOptions& options = {});
    LResult OnEvent(unsigned event, WParam w, LParam l) override;
    void Image(const std::string& bytes);
    // A picture decoded once and shown by several boxes or many times.
    void Picture(ImagePtr image);
    int Placement(std::optional<int> value = std::nullopt);
    bool Animate(std::optional<bool> value = std::nullopt);
    int frame() const { return frame_; }
    bool hasImage() { return picture() != nullptr; }

private:
    void Paint();
    void scheduleFrame();
    void startAfresh();  // a new picture: from its first frame
    // Decoded when first needed: a box that is never shown never decodes its picture.
    const ImagePtr& picture();
    ImagePtr image_;
    std::optional<std::string> undecoded_;
    bool animate_ = true;
    Argb background_ = 0;
    bool zeroDelayAsTen_ = true;
    int placement_ = 1;
    std::uint32_t border_ = 0;
    int frame_ = 0;
};

}  // namespace korvana
