// The main window on a high-resolution screen: scale × the pixels, the same layout, input mapped
// back, text drawn at the screen's resolution rather than enlarged.
#include <cmath>

#include "app/window/control_table.h"
#include "app/window_fixture.h"
#include "support/text_sharpness.h"
#include "support/zip_builder.h"

namespace korvana::test {
namespace {

class ScaledWindowTest : public MainWindowTest {
protected:
    // Every control's rectangle by name, as the table places it.
    std::map<std::string, RectF> rects() {
        std::map<std::string, RectF> all;
        for (const ControlRow& row : controlTable(window->controls())) all[std::string(row.name)] = controlOf(row).rect();
        return all;
    }
    // The screen of the main window as luminance, row by row.
    GreyRows luminance(const RectF& layout) {
        GreyRows rows;
        const int x0 = static_cast<int>(layout.x * scale), y0 = static_cast<int>(layout.y * scale);
        for (int y = y0; y < static_cast<int>((layout.y + layout.h) * scale); ++y) {
            rows.emplace_back();
            for (int x = x0; x < static_cast<int>((layout.x + layout.w) * scale); ++x) {
                const Argb p = host->pixel(window->id(), x, y);
                rows.back().push_back((((p >> 16) & 255) * 299 + ((p >> 8) & 255) * 587 + (p & 255) * 114) / 1000);
            }
        }
        return rows;
    }
};

TEST_F(ScaledWindowTest, AtEachScaleTheScreenGrowsAndTheLayoutStays) {
    std::map<std::string, RectF> layout;
    for (double s : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        window.reset();
        host = createMemoryHost();
        setCurrentHost(host.get());
        scale = s;
        open();
        SCOPED_TRACE(s);
        EXPECT_EQ(host->windowRect(window->id()), (Rect{50, 50, 800, 500}));
        EXPECT_EQ(host->screenWidth(window->id()), static_cast<int>(800 * s));
        EXPECT_EQ(host->screenHeight(window->id()), static_cast<int>(500 * s));
        if (layout.empty()) layout = rects();
        EXPECT_EQ(rects(), layout);
        // The preview, once shown, is fitted at the screen's resolution, from the large picture
        // itself (hidden, it has no picture yet).
        EXPECT_TRUE(window->controls().动画框.bitmap().empty());
        window->controls().动画框.Visible(true);
        const Bitmap& preview = window->controls().动画框.bitmap();
        EXPECT_EQ(preview.width(), std::lround(552 * s));
        EXPECT_EQ(preview.height(), std::lround(336 * s));
    }
}

TEST_F(ScaledWindowTest, ClicksAtScaledPointsReachTheControlsUnderThem) {
    scale = 2;
    open();
    EXPECT_FALSE(visibility()["categoryTiles"]);
    click(80 * 2, 204 * 2);  // the middle of 美化
    EXPECT_TRUE(visibility()["categoryTiles"]);
    click(80 * 2 + 1, 204 * 2 + 1);  // the pixel beside it lies in the same layout pixel
    EXPECT_TRUE(visibility()["categoryTiles"]);
    click((246 + 60) * 2, (41 + 60) * 2);  // tile 1
    EXPECT_TRUE(window->controls().动画框.visible());
    EXPECT_TRUE(window->controls().backButton.visible());
    click(80 * 2, 380 * 2);  // 返回
    EXPECT_FALSE(window->controls().backButton.visible());
    EXPECT_TRUE(visibility()["categoryTiles"]);
    // A point of the screen outside the doubled control does not reach it: (100, 380) in pixels
    // is layout (50, 190), the tools page stays closed.
    click(100, 380);
    EXPECT_FALSE(visibility()["queryButton"]);
}

TEST_F(ScaledWindowTest, MenusAndMessageBoxesAreScaledAndTakeScaledClicks) {
    scale = 2;
    drawnNotices = true;
    open();
    clickControl(window->controls().beautifyTab);
    clickControl(window->controls().categoryTiles[8]);
    const auto zip = temp / "in" / "蓝色界面.zip";
    writeZip(zip, {{"ui/a.png", "png"}});
    files->answer = zip.string();
    // The library menu opens at the layout point pressed; its first row (添加) is clicked at its
    // doubled place. Adding the package again is refused in a drawn box, answered at its
    // doubled button.
    int popups = 0, boxes = 0;
    host->onIdle = [&] {
        const WindowId last = host->lastWindow();
        Ex_Window* popup = Ex_Window::fromWindow(last);
        if (!popup || last == window->id()) return false;
        EXPECT_EQ(host->screenWidth(last), 2 * host->windowRect(last).w);
        EXPECT_EQ(host->screenHeight(last), 2 * host->windowRect(last).h);
        ++popups;
        if (popup->property("Ex_Wnd_Flags") == 3) {
            if (++boxes > 1) {  // the click missed its button
                host->postMessage(last, WM_CLOSE, 0, 0);
                return true;
            }
            for (Ex_Control* c = popup->firstControl(); c; c = c->next())
                if (c->kind() == KIND_BUTTON) {
                    const RectF r = c->rect();
                    host->click(last, static_cast<int>((r.x + r.w / 2) * 2), static_cast<int>((r.y + r.h / 2) * 2));
                }
        } else {
            host->click(last, 30 * 2, (3 + 12) * 2);
        }
        return true;
    };
    for (int time = 0; time < 2; ++time) {
        host->inject(window->id(), WM_RBUTTONDOWN, MK_RBUTTON, host->screenPoint(600, 400));
        host->inject(window->id(), WM_RBUTTONUP, 0, host->screenPoint(600, 400));
        host->processPending();
        settle();
    }
    host->onIdle = nullptr;
    EXPECT_EQ(files->filters, (std::vector<std::string>{"ZIP|*.zip", "ZIP|*.zip"}));
    EXPECT_EQ(window->controls().libraryList.GetItemText(1, 1), "蓝色界面.zip");
    EXPECT_EQ(boxes, 1);
    EXPECT_GE(popups, 3);
}

TEST_F(ScaledWindowTest, TextIsDrawnAtTheScreensResolutionNotEnlarged) {
    const RectF caption{699, 101, 74, 22};  // inside 检测更新, a caption without a glow
    open();
    clickControl(window->controls().toolsTab);
    const auto single = luminance(caption);
    window.reset();
    host = createMemoryHost();
    setCurrentHost(host.get());
    scale = 2;
    open();
    clickControl(window->controls().toolsTab);
    const auto doubled = luminance(caption);
    ASSERT_EQ(doubled.size(), 2 * single.size());
    // Each pixel pair of a picture enlarged pixel for pixel is equal; text drawn at twice the
    // resolution differs in many of them, where its strokes have their edges.
    int pairs = 0;
    for (const auto& row : doubled) pairs += static_cast<int>(row.size() / 2);
    EXPECT_GT(differingPixelPairs(doubled), pairs / 20) << pairs;
    // A stroke's edge is no wider in pixels than at the single scale; in the single-scale
    // picture blown up it is twice as wide.
    const GreyRows enlarged = enlargedTwice(single);
    const double singleEdge = meanEdgeRun(single), doubledEdge = meanEdgeRun(doubled);
    EXPECT_GT(singleEdge, 0);
    EXPECT_LT(doubledEdge, 1.25 * singleEdge) << singleEdge << " " << doubledEdge;
    EXPECT_LT(doubledEdge, 0.6 * meanEdgeRun(enlarged)) << doubledEdge << " " << meanEdgeRun(enlarged);
}

}  // namespace
}  // namespace korvana::test
