/*
 * Drives a popup menu through the toolkit's test host, which stands in for the user. Popup runs
 * its own loop and comes back only once the menu has closed, so the input is prepared beforehand
 * as a list of idle steps. The loop takes one step per idle moment and hands it the newest window;
 * afterwards the test compares Popup's result with the command codes the owner window collected.
 * The last test has no menu and steps an animated picture through its frames on the host's clock.
 */
#include "toolkit/popup_menu.h"
#include "toolkit/small_controls.h"
#include "toolkit/toolkit_fixture.h"

namespace korvana::test {
namespace {

class MenuTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        owner = openWindow(window);
        window.OnMessage([this](Ex_Window&, unsigned message, WParam w, LParam) -> LResult {
            if (message == WM_COMMAND) commands.push_back(static_cast<int>(w));
            return -1;
        });
        // The tests count on this order: rows 0 and 1 stand above the separator, the submenu row
        // and the exit row below it.
        menu.AddItem("打开(&O)", 1, true, "Ctrl+O");
        menu.AddItem("不可用", 2, false);
        menu.AddSeparator();
        auto sub = std::make_shared<Ex_PopupMenu>();
        sub->AddItem("界面UI", 11);
        sub->AddItem("载入边框", 12);
        menu.AddSubmenu("分配到(&A)", sub);
        menu.AddItem("退出(&X)", 4);
    }
    // Runs one action per idle moment of the menu's loop with the newest menu window.
    void script(std::vector<std::function<void(WindowId menuWindow)>> actions) {
        steps = std::move(actions);
        // A step is taken off the list before it runs, so a step that makes the loop idle again
        // finds its successor and not itself.
        host->onIdle = [this] {
            if (steps.empty()) return false;
            auto step = steps.front();
            steps.erase(steps.begin());
            // The window is looked up anew for each step, so after a submenu opens the next step
            // receives the submenu.
            step(host->lastWindow());
            return true;
        };
    }
    // Gives the middle of a row: row 0 is at 3 + 12 = 15, row 1 at 3 + 24 + 12 = 39.
    static int rowY(int row) { return 3 + 24 * row + 12; }  // rows before the separator

    Ex_Window window;
    WindowId owner = 0;
    Ex_PopupMenu menu;
    std::vector<int> commands;
    std::vector<std::function<void(WindowId)>> steps;
};

TEST_F(MenuTest, ClickingAnItemSendsItsCommand) {
    script({[this](WindowId m) { host->click(m, 30, rowY(0)); }});
    EXPECT_EQ(menu.Popup(owner, 300, 300), 1);
    EXPECT_EQ(commands, (std::vector<int>{1}));
    EXPECT_EQ(host->windowIds().size(), 1u);  // the menu window is gone
}

TEST_F(MenuTest, TheMenuIsAsWideAsItsLongestItem) {
    Ex_PopupMenu wide;
    const std::string longest = "添加到载入边框和更多的文字";
    wide.AddItem("短", 1);
    wide.AddItem(longest, 2);
    int width = 0;
    // The width has to be read while the menu is open, because its window is gone when Popup
    // returns.
    script({[&](WindowId m) {
        width = host->windowRect(m).w;
        host->key(m, VK_ESCAPE);
    }});
    wide.Popup(owner, 300, 300);
    Bitmap scratch(1, 1);
    Graphics g(scratch);
    const float textWidth = g.measureString(longest, DefaultFont(), {}, nullptr).w;
    // icon column, text, submenu-arrow room and the frame's padding
    EXPECT_GE(static_cast<float>(width), 28 + textWidth + 24 + 6);
    EXPECT_LE(static_cast<float>(width), 28 + textWidth + 24 + 6 + 40);  // and no wider than needed
}

TEST_F(MenuTest, EscapeAndAClickOutsideCloseWithoutACommand) {
    script({[this](WindowId m) { host->key(m, VK_ESCAPE); }});
    EXPECT_EQ(menu.Popup(owner, 300, 300), 0);
    // This click goes to the owner window, so the menu handed to the step is left unnamed.
    script({[this](WindowId) { host->click(owner, 5, 5); }});
    EXPECT_EQ(menu.Popup(owner, 300, 300), 0);
    EXPECT_TRUE(commands.empty());
}

TEST_F(MenuTest, DisabledItemsDoNothing) {
    // The click must leave the menu open; the second step then closes it, which is why the result
    // is 0 and not 2.
    script({[this](WindowId m) { host->click(m, 30, rowY(1)); }, [this](WindowId m) { host->key(m, VK_ESCAPE); }});
    EXPECT_EQ(menu.Popup(owner, 300, 300), 0);
}

TEST_F(MenuTest, SubmenuOpensOnHoverAndItsItemsAnswer) {
    // Two rows (48), the 7 pixels of the separator and half a row below the frame give 3 + 48 + 7
    // + 12 = 70.
    const int submenuY = 3 + 24 * 2 + 7 + 12;
    WindowId submenu = 0;
    script({[this, submenuY](WindowId m) { host->mouseMove(m, 30, submenuY); },
            [this, &submenu](WindowId m) {
                submenu = m;
                host->click(m, 30, rowY(1));
            }});
    // The submenu's code comes back through the outer Popup call, and the owner gets it as a
    // command just once.
    EXPECT_EQ(menu.Popup(owner, 300, 300), 12);
    EXPECT_EQ(host->title(submenu), "");  // closed with the chain
    EXPECT_EQ(commands, (std::vector<int>{12}));
}

TEST_F(MenuTest, KeysMoveAndChooseSkippingDisabledItems) {
    // The first Down selects item 1, the second lands on the submenu row and the third on item 4.
    script({[this](WindowId m) {
        host->key(m, VK_DOWN);
        host->key(m, VK_DOWN);  // skips the disabled item and the separator
        host->key(m, VK_DOWN);
        host->key(m, VK_RETURN);
    }});
    EXPECT_EQ(menu.Popup(owner, 300, 300), 4);
    // The letter marked with & in the caption chooses the item without Alt.
    script({[this](WindowId m) { host->key(m, 'X'); }});
    EXPECT_EQ(menu.Popup(owner, 300, 300), 4);
}

TEST_F(ToolkitTest, PictureBoxPlaysAnimationFrames) {
    const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF,
                                 0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0,
                                 0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 1, 0, 0x3B};
    Ex_Window window;
    WindowId id = openWindow(window);
    Ex_PictureBox picture;
    picture.Create(window, 10, 10, 20, 20, {.imageBytes = std::string(reinterpret_cast<const char*>(gif), sizeof gif)});
    EXPECT_EQ(picture.frame(), 0);
    EXPECT_EQ(picture.bitmap().pixel(10, 10), argb(255, 255, 0, 0));
    host->advance(100);  // the first frame shows for 10 hundredths of a second
    EXPECT_EQ(picture.frame(), 1);
    // The box sits at (10, 10), so this is its own point (10, 10); the new frame must have been
    // painted, not merely counted.
    EXPECT_EQ(host->pixel(id, 20, 20), argb(255, 0, 0, 255));
    host->advance(100);  // a zero delay counts as 10 hundredths
    EXPECT_EQ(picture.frame(), 0);
    picture.Image("");
    EXPECT_FALSE(picture.hasImage());
}

}  // namespace
}  // namespace korvana::test
