#include "toolkit/message_box.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "toolkit/label.h"
#include "toolkit/text_control.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"

namespace korvana {

namespace {

// The boxes open now, the last one on top (all on the window thread).
std::vector<WindowId>& openBoxes() {
    static std::vector<WindowId> boxes;
    return boxes;
}

}  // namespace

// A lower box also counts as under the top one. Ownership is not looked at, so the answer is true
// for any window but the top box.
bool isUnderMessageBox(WindowId window) { return !openBoxes().empty() && openBoxes().back() != window; }

namespace {

constexpr int kScreenMargin = 40;  // room kept between a wide box and the screen's edges

// The two lists run in parallel: captions[i] belongs to results[i], and i counts from the right
// edge of the box.
struct ButtonSet {
    std::vector<std::string> captions;  // the first is the right-most
    std::vector<int> results;
};

const ButtonSet& buttonSet(int set) {
    static const ButtonSet sets[] = {
        {{"确认"}, {0}},
        {{"取消", "确认"}, {1, 0}},
        {{"忽略", "重试", "放弃"}, {4, 3, 2}},
        {{"取消", "否(&N)", "是(&Y)"}, {1, 6, 5}},
        {{"否(&N)", "是(&Y)"}, {6, 5}},
        {{"取消", "重试"}, {1, 3}},
    };
    // A number outside 0 to 5 falls back to the single-button set, so the caller gets at least one
    // button.
    return sets[(set >= 0 && set <= 5) ? set : 0];
}

// Gives the left edge of a 40-wide cell in the icon strip. A code not listed, MB_ICONERROR among
// them, takes the first cell at 0.
float iconCell(std::intptr_t icon) {
    switch (icon) {
    case MB_ICONWARNING: return 40;
    case MB_ICONQUESTION: return 80;
    case MB_ICONINFORMATION: return 120;
    case MB_USERICON: return 160;
    default: return 0;
    }
}

// The frame image is one column, stretched sideways inside a 7-pixel edge. The three bands join
// without a gap: at H = 150 they cover 7 to 103, 103 to 108 and 108 to 143. A change to one height
// has to be matched in the next band.
void paintBox(Ex_Window& window, Graphics& g, int width, int height) {
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    const Image& frame = messageBoxFrame();
    if (!frame.frames.empty()) {
        const Bitmap& column = frame.frames[0];
        g.drawBitmapPart(column, {7, 7, W - 14, 96}, {0, 0, 1, 96});
        g.drawBitmapPart(column, {7, 103, W - 14, H - 145}, {0, 97, 1, -21});
        g.drawBitmapPart(column, {7, H - 42, W - 14, 35}, {0, 129, 1, 31});
    }
    std::intptr_t icon = window.property("Ex_DirectUI_MsgBox");
    if (window.property("Ex_Wnd_Flags") == 3 && icon)
        DrawImagePart(g, messageBoxIcons(), {30, 40, 40, 40}, {iconCell(icon), 0, 40, 40});
}

bool isKeyboardInput(unsigned code) { return code >= 255 && code <= 263; }
// WM_MOUSELEAVE lies outside this range, so the one posted to the owner still passes through the
// loop.
bool isMouseInput(unsigned code) { return code >= 512 && code <= 525; }


// A closed box leaves no trace of its close animation: what lay under it paints again, and the
// box below, if any, takes the keyboard back.
void uncover(WindowId owner) {
    // Runs after the closed box has left openBoxes(); otherwise back() would be that box and not
    // the one below it.
    Host& host = currentHost();
    if (host.isWindow(owner)) host.postMessage(owner, WM_PAINT, 0, 0);
    for (WindowId below : openBoxes()) host.postMessage(below, WM_PAINT, 0, 0);
    if (!openBoxes().empty() && host.isWindow(openBoxes().back())) host.raise(openBoxes().back());
}

// Centred on a rectangle, moved back onto the screen where it would stick out.
Rect centred(const Rect& on, int w, int h) {
    // The outer max wins, so a box larger than the work area keeps its left and top edges on
    // screen. On an area from 0 to 1920, a 320-wide box centred on x = 1800, w = 200 would start
    // at 1740 and is moved to 1600.
    const Rect screen = currentHost().workArea();
    Rect r{on.x + (on.w - w) / 2, on.y + (on.h - h) / 2, w, h};
    r.x = std::max(screen.x, std::min(r.x, screen.x + screen.w - w));
    r.y = std::max(screen.y, std::min(r.y, screen.y + screen.h - h));
    return r;
}

}  // namespace

int Ex_MessageBox(WindowId owner, const std::string& text, const MessageBoxOptions& o) {
    Host& host = currentHost();
    Ex_Window::HideTooltips();
    // Closing by Escape or the close button leaves this value, the same code as Cancel. The early
    // returns below use it too.
    int result = 1;
    const int icon = o.icon.value_or(0);
    // The margin is the room left and right of the text: 85 + 35 with an icon, 30 + 30 without.
    // The text starts out 200 or 260 wide and 50 high.
    const int margin = icon ? 120 : 60;
    int W = 320, H = 150;
    RectF textRect{icon ? 85.0f : 30.0f, 43, static_cast<float>(W - margin), static_cast<float>(H - 100)};
    bool onOwner = o.centreOnOwner.value_or(false) && host.isWindow(owner);
    Rect area = onOwner ? host.windowRect(owner) : host.workArea();

    WindowSetup setup;
    setup.title = o.title.value_or("提示：");
    setup.rect = centred(area, W, H);
    setup.owner = host.isWindow(owner) ? owner : 0;
    setup.popup = true;
    setup.topmost = true;
    WindowId box = host.createWindow(setup);
    if (!box) return 1;

    Ex_Window window;
    // paintBox reads both properties at each paint and draws the icon from them; the WM_DESTROY
    // handler below removes them.
    window.setProperty("Ex_Wnd_Flags", 3);
    window.setProperty("Ex_DirectUI_MsgBox", icon);
    window.OnPaintBackground(paintBox);
    AttachOptions look;
    look.flags = o.windowFlags.value_or(CAPTION_TITLE | CAPTION_CLOSE);
    look.resizable = false;
    look.dragByClient = true;
    look.reserved32 = 1;
    Ex_Window* ownerWindow = Ex_Window::fromWindow(owner);
    // A custom skin wins over the owner's look, and the plain blue one is used when there is
    // neither. Options such as backgroundImage have no effect unless customSkin is true.
    if (o.customSkin.value_or(false)) {
        look.backgroundImage = o.backgroundImage;
        look.layeredAlpha = o.layeredAlpha.value_or(-1);
        look.imageMode = o.imageMode.value_or(0);
        look.frameStyle = o.frameStyle.value_or(0);
        look.blur = o.blur;
        look.sliceRect = o.sliceRect;
    } else if (ownerWindow) {
        look.skinOwner = owner;
        look.layeredAlpha = ownerWindow->layeredAlpha();
        look.imageMode = ownerWindow->imageMode();
        look.blur = ownerWindow->blur();
        look.animate = ownerWindow->animate();
        look.sliceRect = ownerWindow->sliceRect();
        look.frameStyle = ownerWindow->frameStyle() == 1 ? 7 : ownerWindow->frameStyle();
    } else {
        look.backgroundColour = makeRgb(0, 136, 255);
        look.layeredAlpha = 210;
    }
    if (!window.Attach(box, look)) {
        host.destroyWindow(box);
        return 1;
    }

    const ButtonSet& set = buttonSet(o.buttons.value_or(0));
    std::vector<std::string> captions = o.captions.value_or(set.captions);
    // Each result code needs a caption: surplus captions are dropped and missing ones become
    // empty.
    captions.resize(set.results.size());
    std::vector<std::unique_ptr<Ex_Button>> buttons;
    // Each button takes a 75-wide slot from the right. At width 320 they start at 235, 160 and 85,
    // so three fit the smallest box. The creation loop below repeats this formula, so change both
    // together.
    auto placeButtons = [&buttons](int width, int height) {
        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i]->Move(static_cast<float>(width - static_cast<int>(i + 1) * 75 - 10), static_cast<float>(height - 36));
    };
    window.OnMessage([](Ex_Window& w, unsigned message, WParam wp, LParam) -> LResult {
        if (message == WM_KEYDOWN && wp == VK_ESCAPE) currentHost().postMessage(w.window(), WM_CLOSE, 0, 0);
        if (message == WM_DESTROY) {
            w.removeProperty("Ex_DirectUI_MsgBox");
            w.removeProperty("Ex_Wnd_Flags");
        }
        return -1;
    });
    window.OnResized([&placeButtons](Ex_Window&, int width, int height) { placeButtons(width, height); });
    // The handlers capture locals of this call by reference, which works because the call stays on
    // the stack while the box is open. The close is posted, so this handler returns before it is
    // handled.
    window.OnClick([&result](Ex_Window& w, Ex_Control* control, WParam, LParam, int kind) {
        if (!control || kind != KIND_BUTTON) return;
        std::string tag = control->Tag();
        int code = 0;
        // A tag that is not a number leaves the box open and the result as it was.
        if (std::from_chars(tag.data(), tag.data() + tag.size(), code).ec != std::errc()) return;
        result = code;
        currentHost().postMessage(w.window(), WM_CLOSE, 0, 0);
    });

    // A text wider or taller than the room widens or heightens the box: lines stay whole as long
    // as the box fits the screen, and wrap beyond that.
    const float widest = static_cast<float>(std::max(W, host.workArea().w - 2 * kScreenMargin) - margin);
    Bitmap scratch(1, 1);
    RectF measured;
    {
        Graphics g(scratch);
        measured = MeasureText(g, text, DefaultFont(), nullptr, {0, 0, widest, 0});
    }
    bool resized = false;
    // Measuring 400.2 without an icon gives W = 461 and a label 410.2 wide, from 30 to 440.2,
    // still inside the box.
    if (measured.w > textRect.w) {
        W = static_cast<int>(std::ceil(measured.w)) + margin;
        textRect.w = measured.w + 10;
        resized = true;
    }
    if (measured.h > textRect.h) {
        H = static_cast<int>(std::ceil(measured.h)) + 100;
        textRect.h = measured.h + 5;
        resized = true;
    }
    if (measured.h < 30) textRect.y += 4;
    // Centred anew on the same area, since W and H have changed. The buttons do not exist yet, so
    // a resize notice here moves nothing.
    if (resized) host.setWindowRect(box, centred(area, W, H));

    for (size_t i = 0; i < captions.size(); ++i) {
        auto button = std::make_unique<Ex_Button>();
        int number = static_cast<int>(i + 1);
        button->Create(window, static_cast<float>(W - number * 75 - 10), static_cast<float>(H - 36), 70, 24,
                       {.caption = captions[i]});
        button->Tag(std::to_string(set.results[i]));
        buttons.push_back(std::move(button));
    }
    // Clamped to the buttons present: with two buttons, 0 picks the right-most and 5 the left one.
    int focusIndex = std::clamp(o.defaultButton.value_or(1), 1, static_cast<int>(buttons.size())) - 1;
    window.SetFocus(buttons[static_cast<size_t>(focusIndex)].get(), true);
    Ex_Label label;
    label.Create(window, textRect.x, textRect.y, textRect.w, textRect.h, {.text = text, .multiLine = true});
    label.VerticalAlign(0);
    // The controls exist and the size is final here, but the box has not been shown yet.
    if (o.onCreated) o.onCreated(box, W, H);

    if (o.beep.value_or(true) && icon) host.beep(icon);
    if (host.isWindow(owner)) host.sendMessage(owner, WM_MOUSELEAVE, 0, 0);
    window.ShowAnimated(o.showEffect.value_or(0));
    if (o.closeEffect) window.SetCloseEffect(*o.closeEffect);
    host.raise(box);
    if (host.isWindow(owner)) host.postMessage(owner, WM_MOUSELEAVE, 0, 0);

    // The owner keeps painting and running its timers; its mouse input is dropped, and the
    // keyboard stays with the box.
    openBoxes().push_back(box);
    Message message;
    while (host.isWindow(box)) {
        // On quit the message is posted again, so that the loop which called this one ends as
        // well.
        if (!host.getMessage(message)) {
            host.postQuit();
            break;
        }
        if (message.window != box && isKeyboardInput(message.code)) {
            message.window = box;
        } else if (message.window != box && isMouseInput(message.code)) {
            // A press elsewhere brings the box back to the front, where the next press lands.
            if (message.code == WM_LBUTTONDOWN || message.code == WM_RBUTTONDOWN) host.raise(box);
            continue;
        }
        host.dispatch(message);
    }
    // Still open only when the loop was left by a quit.
    if (host.isWindow(box)) host.destroyWindow(box);
    std::erase(openBoxes(), box);
    uncover(owner);
    return result;
}

Rect growBoxAround(WindowId box, int width, int height, int minWidth, int minHeight) {
    Host& host = currentHost();
    const Rect at = host.windowRect(box);
    const int w = std::max(width, minWidth), h = std::max(height, minHeight);
    const Rect grown{at.x - (w - at.w) / 2, at.y - (h - at.h) / 2, w, h};
    host.setWindowRect(box, grown);
    return grown;
}

}  // namespace korvana
