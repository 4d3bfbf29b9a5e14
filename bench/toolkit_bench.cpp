// Composition cost of an 800 x 500 window with about forty controls: the whole window, one hover
// step (one button repainted, its rectangle composed and copied), next to one plain copy of the
// window's pixels. Prints the median of many runs in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/host/memory_host.h"
#include "toolkit/edit.h"
#include "toolkit/label.h"
#include "toolkit/list_view.h"
#include "toolkit/small_controls.h"
#include "toolkit/text_control.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"

using namespace korvana;

namespace {

// Times each run on its own, sorts the times and takes the one at index runs / 2. With 400 runs
// that is index 200, the 201st smallest, so a few slow runs do not move the result. runs must be
// at least 1: with none the vector is empty and has no element to return.
double medianMs(int runs, const std::function<void()>& step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    auto host = createMemoryHost();
    setCurrentHost(host.get());
    Ex_Init();
    WindowSetup setup;
    setup.rect = {0, 0, 800, 500};
    WindowId id = host->createWindow(setup);
    Ex_Window window;
    Bitmap picture(790, 490);
    {
        // The inner block ends the Graphics before the picture is encoded as PNG below.
        Graphics g(picture);
        g.fillLinearGradient({0, 0, 790, 490}, {0, 0, 790, 490}, argb(255, 20, 50, 90), argb(255, 80, 30, 90), true);
    }
    window.Attach(id, {.backgroundImage = encodePng(picture), .flags = 244, .imageMode = 1});
    std::vector<std::unique_ptr<Ex_Control>> controls;
    for (int i = 0; i < 24; ++i) {
        auto button = std::make_unique<Ex_Button>();
        // Six buttons to a row, 120 apart, rows 40 apart: i = 7 is column 1, row 1, so it stands
        // at x 140, y 100. Odd numbers get effect 3, even ones 0.
        button->Create(window, static_cast<float>(20 + (i % 6) * 120), static_cast<float>(60 + (i / 6) * 40), 110, 32,
                       {.caption = "按钮" + std::to_string(i), .effect = i % 2 ? 3 : 0});
        controls.push_back(std::move(button));
    }
    for (int i = 0; i < 8; ++i) {
        auto label = std::make_unique<Ex_Label>();
        // Four labels to a row: i = 5 is column 1, row 1, at x 200, y 254.
        label->Create(window, static_cast<float>(20 + (i % 4) * 180), static_cast<float>(230 + (i / 4) * 24), 170, 22,
                      {.text = "标签文字" + std::to_string(i), .textColour = argb(255, 255, 255, 255)});
        controls.push_back(std::move(label));
    }
    auto edit = std::make_unique<Ex_Edit>();
    edit->Create(window, 20, 290, 420, 28, {.text = "C:\\游戏\\英雄联盟"});
    controls.push_back(std::move(edit));
    auto progress = std::make_unique<Ex_ProgressBar>();
    progress->Create(window, 460, 296, 218, 16, {.position = 40});
    controls.push_back(std::move(progress));
    auto list = std::make_unique<Ex_ListView>();
    list->Create(window, 20, 330, 740, 150, {.headerFlags = 1});
    // Five columns of 140 take 700 of the list's 740 width.
    for (const char* title : {"挂载项名称", "", "挂载状态", "美化项", "备注时间"}) list->InsertColumn(0, title, 140);
    for (int r = 0; r < 20; ++r) list->InsertRow(std::nullopt, "行 " + std::to_string(r));
    controls.push_back(std::move(list));
    // Work queued by the set-up is run here, so that it does not fall into the first timed run.
    host->processPending();
    std::printf("controls: %zu (plus %zu caption buttons)\n", controls.size(), window.captionButtons().size());

    const int runs = 400;
    std::vector<std::uint32_t> screen(800 * 500);
    const Bitmap& composition = window.composition();
    // Copies 800 * 500 pixels of 4 bytes, 1,600,000 bytes, so the composition must be no smaller
    // than the window.
    double copy = medianMs(runs, [&] { std::memcpy(screen.data(), composition.data(), screen.size() * 4); });
    double full = medianMs(runs, [&] { window.ComposeRect({0, 0, 800, 500}); });
    // The cast holds because the first 24 entries are the buttons. Creating another kind of
    // control before them would make it wrong.
    auto* button = static_cast<Ex_Button*>(controls[7].get());
    bool inside = false;
    double hover = medianMs(runs, [&] {
        // one hover step: the button repaints its new state and its rectangle is composed and copied
        inside = !inside;
        // The state flips in each run, enter first and then leave, so 400 runs hold 200 of each
        // and no run repeats the state before it.
        button->SendEvent(inside ? EV_MOUSE_ENTER : EV_MOUSE_LEAVE, 0, 0);
    });
    std::printf("plain copy of the window (floor): %.3f ms\n", copy);
    std::printf("full composition:                 %.3f ms\n", full);
    std::printf("hover step (one button):          %.3f ms\n", hover);
    host->destroyWindow(id);
    // main owns the host and the current host is a plain pointer, so it is cleared before the host
    // goes.
    setCurrentHost(nullptr);
    return 0;
}
