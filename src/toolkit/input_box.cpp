#include "toolkit/input_box.h"

#include <algorithm>

#include "toolkit/edit.h"
#include "toolkit/message_box.h"
#include "toolkit/window.h"

namespace korvana {
namespace {

constexpr int kBoxWidth = 380, kBoxHeight = 165;
constexpr float kSide = 30, kFieldTop = 78, kFieldHeight = 26;
constexpr int kConfirmResult = 0;

Ex_Control* confirmButton(Ex_Window& window) {
    for (Ex_Control* c = window.firstControl(); c; c = c->next())
        if (c->kind() == KIND_BUTTON && c->Tag() == std::to_string(kConfirmResult)) return c;
    return nullptr;
}

}  // namespace

std::optional<std::string> Ex_InputBox(WindowId owner, const std::string& prompt, const std::string& title,
                                       const std::string& text) {
    // Made in the box and taken down with it; the object outlives the box.
    Ex_Edit field;
    std::string typed = text;
    MessageBoxOptions options;
    options.title = title;
    options.buttons = 1;  // 确认 / 取消
    options.centreOnOwner = true;
    options.beep = false;
    options.onCreated = [&field, &text](WindowId box, int width, int height) {
        const int w = growBoxAround(box, width, height, kBoxWidth, kBoxHeight).w;
        Ex_Window* window = Ex_Window::fromWindow(box);
        if (!window) return;
        field.Create(*window, kSide, kFieldTop, static_cast<float>(w) - 2 * kSide, kFieldHeight, {.text = text});
        field.SetSelection(0, static_cast<int>(text.size()));
        window->SetFocus(&field, false);
        // Enter in the field confirms: the field hands the focus to 确认, which the window then
        // presses as it presses any focused button on Enter.
        field.HookEvent(WM_KEYDOWN, [window](Ex_Control&, unsigned, WParam key, LParam) {
            if (key == VK_RETURN)
                if (Ex_Control* confirm = confirmButton(*window)) window->SetFocus(confirm, false);
        });
    };
    field.OnChange([&typed](Ex_Edit& edit) { typed = edit.Text(); });
    if (Ex_MessageBox(owner, prompt, options) != kConfirmResult) return std::nullopt;
    return typed;
}

}  // namespace korvana
