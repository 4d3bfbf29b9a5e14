// The SDL backend on SDL's offscreen driver: windows, timers, injected input and a nested loop.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "toolkit/message_box.h"
#include "toolkit/text_control.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"

namespace korvana {
namespace {

// Sets a variable for the length of a scope, or removes it when value is null, and puts the former
// state back at the end so that one test does not affect the next.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name_(name) {
        // The old value is copied before the change, since the pointer from getenv may not survive
        // setenv. An empty old_ later means that the variable was not set at all.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvironmentVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as the string literals used
    // here do.
    const char* name_;
    std::optional<std::string> old_;
};

// Searches by trying window ids from 1 to 255; unused ids give null and are skipped. The result is
// null when no title matches.
SDL_Window* sdlWindowTitled(const std::string& title) {
    for (Uint32 id = 1; id < 256; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id); window && title == SDL_GetWindowTitle(window)) return window;
    return nullptr;
}

TEST(SdlHost, NoDisplayIsReportedClearly) {
    // All three must be absent, because any one of them could steer SDL to a working video driver.
    EnvironmentVariable display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr),
        driver("SDL_VIDEODRIVER", nullptr);
    std::string error;
    std::unique_ptr<Host> host = createSdlHost(error);
    EXPECT_FALSE(host);
    EXPECT_NE(error.find("显示"), std::string::npos) << error;
}

TEST(SdlHost, OffscreenWindowRunsTimersInputAndAMessageBox) {
    // Has to be in place before the host is created, as SDL picks its driver when video starts.
    EnvironmentVariable driver("SDL_VIDEODRIVER", "offscreen");
    std::string error;
    std::unique_ptr<Host> host = createSdlHost(error);
    ASSERT_TRUE(host) << error;
    setCurrentHost(host.get());
    Ex_Init();
    WindowSetup setup;
    setup.title = "冒烟测试";
    setup.rect = {0, 0, 300, 200};
    WindowId id = host->createWindow(setup);
    Ex_Window window;
    ASSERT_TRUE(window.Attach(id, {.flags = CAPTION_TITLE | CAPTION_CLOSE}));
    window.ShowAnimated(1, 50);
    Ex_Button button;
    button.Create(window, 20, 60, 100, 30, {.caption = "按钮"});
    int clicks = 0;
    button.HookEvent(EV_CLICK, [&](Ex_Control&, unsigned, WParam, LParam) { ++clicks; });

    SDL_Window* native = sdlWindowTitled("冒烟测试");
    ASSERT_NE(native, nullptr);
    for (Uint8 state : {SDL_PRESSED, SDL_RELEASED}) {
        // Press and release share the point (40, 70), inside the button that starts at (20, 60),
        // and together count as one click.
        SDL_Event event{};
        event.type = state == SDL_PRESSED ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = SDL_GetWindowID(native);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = state;
        event.button.clicks = 1;
        event.button.x = 40;
        event.button.y = 70;
        SDL_PushEvent(&event);
    }
    host->setTimer(id, 99, 30);
    int answer = -1;
    window.OnMessage([&](Ex_Window&, unsigned message, WParam w, LParam) -> LResult {
        if (message == WM_TIMER && w == 99) {
            // The timer is stopped first; otherwise it would fire again in the box's nested loop
            // and open another box.
            host->killTimer(id, 99);
            // a nested loop: the box answers Escape pushed through SDL
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.keysym.sym = SDLK_ESCAPE;
            // Posted before the box exists but run by its loop, when the title lookup can find the
            // window. The lambda changes its own copy of the event, hence mutable.
            host->post([&, key]() mutable {
                key.key.windowID = SDL_GetWindowID(sdlWindowTitled("提示："));
                SDL_PushEvent(&key);
            });
            answer = Ex_MessageBox(id, "SDL 上的提示", {.buttons = 4});
            // Closing the window is what ends the outer loop below.
            host->postMessage(id, WM_CLOSE, 0, 0);
            return 0;
        }
        return -1;
    });
    // The window is tested before getMessage is called, so the loop does not wait for messages
    // after it has closed.
    Message message;
    while (host->isWindow(id) && host->getMessage(message)) host->dispatch(message);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(host->isWindow(id));
    // Cleared while the host still exists, so the global pointer does not outlast it.
    setCurrentHost(nullptr);
}

}  // namespace
}  // namespace korvana
