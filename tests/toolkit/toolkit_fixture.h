#pragma once
// A toolkit window on the memory host: input is injected, the clock advanced by hand and the
// screen read back as pixels.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/host/memory_host.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"

namespace korvana::test {

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = createMemoryHost();
        setCurrentHost(host.get());
        Ex_Init();
    }
    void TearDown() override {
        for (WindowId id : host->windowIds()) host->destroyWindow(id);
        setCurrentHost(nullptr);
    }

    // An ordinary window with the given caption flags, attached and shown.
    WindowId openWindow(Ex_Window& window, int flags = 0, int width = 400, int height = 300,
                        bool resizable = false) {
        WindowSetup setup;
        setup.title = "测试窗口";
        setup.rect = {100, 100, width, height};
        setup.resizable = resizable;
        setup.maximizeBox = setup.minimizeBox = true;
        WindowId id = host->createWindow(setup);
        AttachOptions options;
        options.flags = flags;
        options.backgroundColour = makeRgb(40, 60, 90);
        window.Attach(id, options);
        window.ShowAnimated(0);
        host->processPending();
        return id;
    }

    void pump() { host->processPending(); }

    std::unique_ptr<MemoryHost> host;
};

// Records the events a control receives, in order.
struct EventLog {
    std::vector<unsigned> events;
    EventHandler handler() {
        return [this](Ex_Control&, unsigned event, WParam, LParam) { events.push_back(event); };
    }
    void hook(Ex_Control& control, std::initializer_list<unsigned> codes) {
        for (unsigned code : codes) control.HookEvent(code, handler());
    }
};

}  // namespace korvana::test
