/*
 * Runs the modal input box from opening to closing and checks what it returns. Ex_InputBox does
 * not return until the box is closed, so a test first queues its actions with script(), then calls
 * it; the host's onIdle hook runs one action at each idle moment of the box's loop. A confirmed
 * box returns its text, a cancelled one an empty optional.
 */
#include "toolkit/edit.h"
#include "toolkit/input_box.h"
#include "toolkit/text_control.h"
#include "toolkit/toolkit_fixture.h"

namespace korvana::test {
namespace {

// The box, once it is open: its text field and a button by caption.
struct OpenBox {
    WindowId id = 0;
    Ex_Edit* field = nullptr;
    // Goes through the window's controls in order and gives the first button with this caption, or
    // null if there is none. The kind is checked before the cast, since other controls are not an
    // Ex_Button.
    Ex_Control* button(const std::string& caption) const {
        for (Ex_Control* c = Ex_Window::fromWindow(id)->firstControl(); c; c = c->next())
            if (c->kind() == KIND_BUTTON && static_cast<Ex_Button*>(c)->Caption() == caption) return c;
        return nullptr;
    }
};

class InputBoxTest : public ToolkitTest {
protected:
    // Runs the actions one per idle moment of the box's loop.
    void script(std::vector<std::function<void(const OpenBox&)>> actions) {
        steps = std::move(actions);
        host->onIdle = [this] {
            if (steps.empty()) return false;
            // The box is looked up afresh for each action, as the window made last, so no pointer
            // to it is kept from one idle moment to the next.
            OpenBox box{host->lastWindow()};
            Ex_Window* window = Ex_Window::fromWindow(box.id);
            if (!window) return false;
            for (Ex_Control* c = window->firstControl(); c; c = c->next())
                if (c->kind() == KIND_EDIT) box.field = static_cast<Ex_Edit*>(c);
            // The action is copied out before its entry is erased, so the call does not run on a
            // destroyed function.
            const auto next = steps.front();
            steps.erase(steps.begin());
            next(box);
            return true;
        };
    }
    void clickOn(const OpenBox& box, const Ex_Control* control) {
        // The assertion leaves only this function when the button was not found; the test itself
        // goes on.
        ASSERT_TRUE(control);
        const RectF r = control->rect();
        host->click(box.id, static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + r.h / 2));
    }
    std::vector<std::function<void(const OpenBox&)>> steps;
};

TEST_F(InputBoxTest, ConfirmedByButtonOrEnterCancelledByButtonEscapeOrClose) {
    struct Case {
        const char* how;
        std::function<void(const OpenBox&)> close;
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {"确认", [this](const OpenBox& box) { clickOn(box, box.button("确认")); }, "旧名新"},
        {"Enter", [this](const OpenBox& box) { host->key(box.id, VK_RETURN); }, "旧名新"},
        {"取消", [this](const OpenBox& box) { clickOn(box, box.button("取消")); }, std::nullopt},
        {"Escape", [this](const OpenBox& box) { host->key(box.id, VK_ESCAPE); }, std::nullopt},
        {"closed", [this](const OpenBox& box) { host->postMessage(box.id, WM_CLOSE, 0, 0); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        // The script has to be set before Ex_InputBox is called, because that call blocks until
        // the last action has closed the box.
        script({
            [](const OpenBox& box) {
                ASSERT_TRUE(box.field);
                // Puts the caret at the end with nothing selected. The box opens with its text
                // selected, so 新 would otherwise replace 旧名 and not make 旧名新.
                box.field->SetSelection(static_cast<int>(box.field->Text().size()), static_cast<int>(box.field->Text().size()));
            },
            [this](const OpenBox& box) { host->inject(box.id, WM_IME_COMPOSITION, 0, 0, "新"); },
            [&c](const OpenBox& box) { c.close(box); },
        });
        EXPECT_EQ(Ex_InputBox(0, "名称：", "改名", "旧名"), c.result) << c.how;
        // An action left over would mean that the box closed too early.
        EXPECT_TRUE(steps.empty()) << c.how;
    }
}

TEST_F(InputBoxTest, TheGivenTextIsSelectedSoThatTypingReplacesIt) {
    std::string shownTitle, focusedText;
    script({
        [&](const OpenBox& box) {
            shownTitle = host->title(box.id);
            ASSERT_TRUE(box.field);
            // The text is recorded only if the field has the focus, so the one comparison at the
            // end covers both the focus and the selection.
            focusedText = Ex_Window::fromWindow(box.id)->focused() == box.field ? box.field->SelectedText() : "";
        },
        [this](const OpenBox& box) { host->typeText(box.id, "night"); },
        [this](const OpenBox& box) { host->key(box.id, VK_RETURN); },
    });
    EXPECT_EQ(Ex_InputBox(0, "名称：", "改名", "旧名"), "night");
    EXPECT_EQ(shownTitle, "改名");
    EXPECT_EQ(focusedText, "旧名");
}

}  // namespace
}  // namespace korvana::test
